// gridlib: the maker's library that the suite loads at start-up; nothing of it is called yet.
extern "C" __attribute__((visibility("default"))) const char* gridlibName()
{
    return "gridlib";
}
