// umbuchar-exportgenerator ANZAHL [SEED]
// Writes a synthetic export of ANZAHL records to standard output, the same bytes for the
// same arguments, for measuring the loading and the construction on files of any size.

#include "ExportGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("Aufruf: umbuchar-exportgenerator ANZAHL [SEED] > export.csv\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const long long count = std::strtoll(argv[1], &end, 10);
    if (*end != '\0' || count < 0) {
        std::fputs("ANZAHL muss eine nicht negative ganze Zahl sein.\n", stderr);
        return 2;
    }
    const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;

    ExportGenerator generator(seed);
    std::string block = "\xEF\xBB\xBF" + ExportGenerator::header();
    // Written in blocks, so two million records need no more memory than a few thousand.
    for (long long i = 0; i < count; ++i) {
        generator.appendRecord(block);
        if (block.size() >= (1u << 20)) {
            std::fwrite(block.data(), 1, block.size(), stdout);
            block.clear();
        }
    }
    std::fwrite(block.data(), 1, block.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
