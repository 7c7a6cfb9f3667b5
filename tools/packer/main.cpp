// Packs a folder into a ".zelp" resource archive: vrik_packer <archive.zelp> <folder>.
#include "util/ArchiveWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <archive.zelp> <folder>\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!Util::PackFolder(argv[2], argv[1], error))
    {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    return 0;
}
