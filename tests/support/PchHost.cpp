// Hosts the precompiled headers the test suites share (tests/support/CMakeLists.txt).
int main() {
    return 0;
}
