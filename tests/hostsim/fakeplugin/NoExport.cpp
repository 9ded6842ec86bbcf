// A shared library that loads but does not export the plug-in entry.
extern "C" __attribute__((visibility("default"))) int VornFakeSomethingElse() {
    return 7;
}
