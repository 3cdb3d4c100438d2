// The distinct resident memory of a process tree: every physical page that any of the given processes maps, counted
// once, from /proc/PID/pagemap (which shows page frame numbers only to a privileged reader). PSS divides a shared
// page among all processes on the machine that map it, so it moves with whatever else runs; this count does not.
//
// Arguments: KIND:PID ..., KIND one of ui, web, rest, php. Output, one line each, in KiB: "gesamt" (the whole tree),
// then for every kind the pages that processes of this kind map and no kind before it in the order ui, web, rest,
// php (so the four add up to "gesamt"), then "eigen_KIND" for the pages that only processes of this kind map.
// A process that is gone when it is read is left out.
#include <fcntl.h>
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { ARTEN = 4 };
static const char* const artnamen[ARTEN] = {"ui", "web", "rest", "php"};

// One byte per page frame number: the kinds of process that map the frame, as bits.
static unsigned char* rahmen;
static uint64_t rahmenzahl;

static void vermerken(uint64_t pfn, unsigned char bit) {
    if (pfn >= rahmenzahl) {
        uint64_t neu = rahmenzahl ? rahmenzahl : 1u << 20;
        while (neu <= pfn) {
            neu *= 2;
        }
        rahmen = realloc(rahmen, neu);
        if (rahmen == NULL) {
            perror("realloc");
            exit(1);
        }
        memset(rahmen + rahmenzahl, 0, neu - rahmenzahl);
        rahmenzahl = neu;
    }
    rahmen[pfn] |= bit;
}

// Reads the page map of one area [von, bis) of the process.
static void bereichLesen(int karte, uint64_t von, uint64_t bis, long seite, unsigned char bit) {
    enum { BLOCK = 4096 };
    uint64_t eintraege[BLOCK];
    for (uint64_t s = von / seite; s < bis / seite;) {
        uint64_t anzahl = bis / seite - s;
        if (anzahl > BLOCK) {
            anzahl = BLOCK;
        }
        ssize_t n = pread(karte, eintraege, anzahl * sizeof eintraege[0], (off_t)(s * sizeof eintraege[0]));
        if (n <= 0) {
            return;
        }
        size_t gelesen = (size_t)n / sizeof eintraege[0];
        for (size_t i = 0; i < gelesen; ++i) {
            uint64_t e = eintraege[i];
            if (e & (1ull << 63)) {  // present in memory
                vermerken(e & ((1ull << 55) - 1), bit);
            }
        }
        s += gelesen;
    }
}

// Reads every area of the process that has resident pages (smaps' Rss), so that the large reservations of the
// JavaScript engine are not walked page by page.
static void prozessLesen(int pid, unsigned char bit, long seite) {
    char pfad[64];
    snprintf(pfad, sizeof pfad, "/proc/%d/smaps", pid);
    FILE* smaps = fopen(pfad, "re");
    snprintf(pfad, sizeof pfad, "/proc/%d/pagemap", pid);
    int karte = open(pfad, O_RDONLY | O_CLOEXEC);
    if (smaps == NULL || karte < 0) {
        if (smaps != NULL) {
            fclose(smaps);
        }
        if (karte >= 0) {
            close(karte);
        }
        return;
    }
    char zeile[4096];
    uint64_t von = 0;
    uint64_t bis = 0;
    while (fgets(zeile, sizeof zeile, smaps) != NULL) {
        uint64_t a = 0;
        uint64_t b = 0;
        unsigned long rss = 0;
        if (zeile[strspn(zeile, "0123456789abcdef")] == '-' && sscanf(zeile, "%" SCNx64 "-%" SCNx64, &a, &b) == 2) {
            von = a;
            bis = b;
        } else if (sscanf(zeile, "Rss: %lu kB", &rss) == 1 && rss > 0 && bis > von) {
            bereichLesen(karte, von, bis, seite, bit);
        }
    }
    fclose(smaps);
    close(karte);
}

int main(int argc, char** argv) {
    long seite = sysconf(_SC_PAGESIZE);
    for (int i = 1; i < argc; ++i) {
        const char* trenner = strchr(argv[i], ':');
        int art = -1;
        for (int k = 0; trenner != NULL && k < ARTEN; ++k) {
            if (strlen(artnamen[k]) == (size_t)(trenner - argv[i]) &&
                strncmp(argv[i], artnamen[k], strlen(artnamen[k])) == 0) {
                art = k;
            }
        }
        if (art < 0) {
            fprintf(stderr, "Aufruf: seiten ui|web|rest|php:PID ...\n");
            return 2;
        }
        prozessLesen(atoi(trenner + 1), (unsigned char)(1u << art), seite);
    }
    uint64_t gesamt = 0;
    uint64_t zugeteilt[ARTEN] = {0};
    uint64_t eigen[ARTEN] = {0};
    for (uint64_t pfn = 0; pfn < rahmenzahl; ++pfn) {
        unsigned char bits = rahmen[pfn];
        if (bits == 0) {
            continue;
        }
        ++gesamt;
        for (int k = 0; k < ARTEN; ++k) {
            if (bits & (1u << k)) {
                ++zugeteilt[k];
                break;
            }
        }
        for (int k = 0; k < ARTEN; ++k) {
            if (bits == (1u << k)) {
                ++eigen[k];
            }
        }
    }
    long kib = seite / 1024;
    printf("gesamt\t%" PRIu64 "\n", gesamt * kib);
    for (int k = 0; k < ARTEN; ++k) {
        printf("%s\t%" PRIu64 "\n", artnamen[k], zugeteilt[k] * kib);
    }
    for (int k = 0; k < ARTEN; ++k) {
        printf("eigen_%s\t%" PRIu64 "\n", artnamen[k], eigen[k] * kib);
    }
    free(rahmen);
    return 0;
}
