// A small loadable library for the loader's tests.
extern "C" __attribute__((visibility("default"))) int basekitTestLibMarker()
{
    return 4711;
}
