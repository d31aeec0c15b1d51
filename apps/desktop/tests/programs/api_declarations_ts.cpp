// Writes the API declaration text into the file named by its argument, so that the web package's
// TypeScript compiler can check the text as a whole.
#include <cstdio>
#include <fstream>
#include <string>

#include "vorlaquin/engine/api/declarations.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: api_declarations_ts <output.ts>\n");
        return 2;
    }
    const std::string text = vorlaquin::engine::api::api_declarations();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
