/**
 * A small ring buffer of log records, written to show the C grammar at work.
 * @file example.c
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "ring.h" // local header, not part of the example

#define RING_SIZE 64
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define LOG(level, ...) \
    fprintf(stderr, "[%s] " __VA_ARGS__, level)

#if defined(_WIN32) && !defined(NDEBUG)
#  define TRACE 1
#elif __has_include(<unistd.h>)
#  include <unistd.h>
#else
#  error "unsupported platform"
#endif

#if 0
static void never_built(void) { puts("hidden"); }
#endif

typedef enum { LEVEL_INFO = 1, LEVEL_WARN, LEVEL_ERROR } level_t;

/** One record: a level, a time stamp and a message. */
struct record {
    level_t level;
    unsigned long long stamp;
    char text[128];
    unsigned flags : 4, kind : 4;
};

typedef struct {
    struct record items[RING_SIZE];
    size_t head, count;
    void (*on_full)(const struct record *oldest);
} ring_t;

static const char *const level_names[] = { "info", "warn", "error" };
static const double ratio = 1.5e-3 + .25 + 0x1.8p3;
static const long masks = 0xFFu | 0b1010 | 017 | 1000000L;

/**
 * Appends a record, dropping the oldest one when the ring is full.
 * @param ring the ring to append to
 * @param level how severe the record is
 * @return the number of records held afterwards
 */
static inline size_t ring_push(ring_t *ring, level_t level, const char *text) {
    if (ring->count == RING_SIZE) {
        if (ring->on_full != NULL)
            ring->on_full(&ring->items[ring->head]);
        ring->head = (ring->head + 1) % RING_SIZE;
        ring->count--;
    }
    struct record *slot = &ring->items[(ring->head + ring->count) % RING_SIZE];
    slot->level = level;
    strncpy(slot->text, text, sizeof slot->text - 1);
    slot->text[sizeof(slot->text) - 1] = '\0';
    return ++ring->count;
}

int main(int argc, char **argv) {
    ring_t ring = { .head = 0, .count = 0, .on_full = NULL };
    const char *greeting = "tab\there, newline\n, quote \" and \x41\101";
    char sep = '\'';

    for (int i = 1; i < argc; ++i) {
        switch (argv[i][0]) {
        case '-':
            LOG("warn", "option %s ignored\n", argv[i]);
            break;
        default:
            ring_push(&ring, LEVEL_INFO, argv[i]);
        }
    }
    /* Print what the ring holds, oldest first. */
    for (size_t k = 0; k < MIN(ring.count, (size_t)RING_SIZE); k++) {
        const struct record *r = &ring.items[(ring.head + k) % RING_SIZE];
        printf("%-5s %c %s\n", level_names[r->level - 1], sep, r->text);
    }
    if (ring.count == 0)
        goto done;
    printf("%s (%5.2f)\n", greeting, ratio * masks);
done:
    return ring.count > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
