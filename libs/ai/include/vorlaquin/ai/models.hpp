// The model lists of the providers: the entry every list is made of, and the three shared pieces
// of that work: reading the model cache the Codex program keeps on disk, the entry of a local
// Ollama model, and the per-million-token prices of the OpenRouter labels. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::ai {

struct ModelEntry {
    std::string id;
    std::string label;
    std::vector<std::string> efforts;  // in the provider's order; may be empty
    friend bool operator==(const ModelEntry&, const ModelEntry&) = default;
};

// The models of Codex's "models_cache.json", listed ones only, ordered by their "priority"
// (stable; a missing or unusable priority sorts last). None when the text is not JSON or has no
// "models" array.
std::optional<std::vector<ModelEntry>> read_codex_model_cache(std::string_view text);

// The entry of a local Ollama model: the name as id and label, efforts low, medium, high.
ModelEntry ollama_model_entry(std::string_view name);

// A price in dollars per million tokens as text with 2 decimals, or 4 when a positive price
// would show as "0.00".
std::string price_text(double price);

}  // namespace vorlaquin::ai
