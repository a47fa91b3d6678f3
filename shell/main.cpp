// Placeholder entry point until the main window is built.
#include <cstdio>

int main() {
    std::puts("ve: the engine is built; the main window is not yet part of this build.");
    return 0;
}
