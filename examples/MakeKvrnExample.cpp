// Writes the batch composer's example (examples/kvrn): make-kvrn-example FOLDER [ITEMS].
#include "examples/KvrnExample.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-kvrn-example FOLDER [ITEMS]\n");
        return 2;
    }
    // Four items cover each name once, including the one not composed. atoi gives 0 for text that
    // is no number, so the range check rejects that too.
    const int items = argc > 2 ? std::atoi(argv[2]) : 4;
    if (items < 1 || items > 100000) {
        std::fprintf(stderr, "ITEMS must lie between 1 and 100000\n");
        return 2;
    }
    const tvx::Status written = examples::writeKvrnExample(argv[1], items);
    // Exit code 1 means writing failed, 2 means wrong arguments.
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        return 1;
    }
    return 0;
}
