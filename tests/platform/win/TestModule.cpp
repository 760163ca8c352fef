// A small loadable library for the module-loading tests.
extern "C" __attribute__((visibility("default"))) int tvxTestAnswer()
{
    return 42;
}
