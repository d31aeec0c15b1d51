// Writes the API declaration text into the file named by its argument, followed by an `unknown`
// stand-in for every declaration of the fixed order that the text does not declare yet, so that
// the web package's TypeScript compiler can check the text as a whole.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "../../../../libs/engine/tests/api_test_support.hpp"
#include "vorlaquin/engine/api/declarations.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: api_declarations_ts <output.ts>\n");
        return 2;
    }
    namespace api_test = vorlaquin::engine::api_test;
    std::string text = vorlaquin::engine::api::api_declarations();
    const auto declared = api_test::declared_names(text);
    text += "\n// Stand-ins for the declarations that are not generated yet.\n";
    for (const auto name : api_test::kFullDeclarationOrder) {
        if (std::find(declared.begin(), declared.end(), name) == declared.end()) {
            text += "export type " + std::string(name) + " = unknown;\n";
        }
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
