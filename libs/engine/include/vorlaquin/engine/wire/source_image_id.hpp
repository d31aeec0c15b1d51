// The identifier of one stored source image of a project, as slides, styles, boxes and cards
// name it.
//
// It is free text from the sender and is held opaque: nothing here checks it. Code that turns an
// id into a file name must first find it among the project's stored image ids and use the stored
// row, never the text as sent.
#pragma once

#include <string>
#include <utility>

#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::engine {

class SourceImageId {
  public:
    SourceImageId() = default;
    explicit SourceImageId(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

    friend auto operator<=>(const SourceImageId&, const SourceImageId&) = default;

  private:
    std::string text_;
};

wire::Status read(const wire::Reader& r, SourceImageId& out);
wire::Value write(const SourceImageId& id);

}  // namespace vorlaquin::engine
