/* The floor of a whole conversion: a process that starts, reads the ZMD file
 * and writes a file of the SMF's size the way tovo writes its output (in one
 * write, flushed to the disk before it is closed). What tovo takes beyond
 * this is the cost of converting and of its own start-up.
 *
 *   tovo_floor SONG.ZMD OUT.MID BYTES
 *
 * OUT.MID "-" writes to the standard output, as tovo -c does (a device or a
 * pipe cannot be flushed to a disk, so that flush is left out there).
 *
 * The output bytes are the input repeated, so that every page of the output
 * is written as a conversion would write it. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s SONG.ZMD OUT.MID BYTES\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) return 1;
    size_t capacity = 1 << 16;
    size_t size = 0;
    unsigned char* zmd = malloc(capacity);
    for (;;) {
        size += fread(zmd + size, 1, capacity - size, in);
        if (size < capacity) break;
        capacity *= 2;
        zmd = realloc(zmd, capacity);
    }
    fclose(in);
    size_t bytes = strtoull(argv[3], NULL, 10);
    unsigned char* smf = malloc(bytes ? bytes : 1);
    for (size_t done = 0; done < bytes && size > 0; done += size)
        memcpy(smf + done, zmd, bytes - done < size ? bytes - done : size);
    int toStdout = strcmp(argv[2], "-") == 0;
    int fd = toStdout ? 1 : open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 1;
    for (size_t done = 0; done < bytes;) {
        ssize_t written = write(fd, smf + done, bytes - done);
        if (written <= 0) return 1;
        done += (size_t)written;
    }
    if (!toStdout && (fsync(fd) != 0 || close(fd) != 0)) return 1;
    free(smf);
    free(zmd);
    return 0;
}
