// A small library that the delay-load tests import lazily.
extern "C" __attribute__((visibility("default"))) int delayTargetAnswer()
{
    return 42;
}
