// vorlaquin-desktop: the program entry.
#include <cstdlib>

#include "app_run.hpp"

int main() {
    std::exit(vorlaquin::desktop::run());
}
