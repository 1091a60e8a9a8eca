// The headless command-line game. Its command contract is built with the start-up flow.
#include <cstdio>

int main() {
    std::fprintf(stderr, "numerge-cli: the start-up flow is not built into this revision yet\n");
    return 1;
}
