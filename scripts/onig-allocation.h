/* Included first in every source file of the regular expression engine (setup.sh passes it
   with -include): the engine's blocks, through its own macros and its hash table's direct
   calls alike, come from the program's small-block heap (libs/zem/src/text/RegEx.cpp).
   The C library's declarations are read first, so that the names below replace only calls. */
#ifndef CORVEL_ONIG_ALLOCATION_H
#define CORVEL_ONIG_ALLOCATION_H
#include <malloc.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

void* corvel_engine_malloc(size_t size);
void* corvel_engine_calloc(size_t count, size_t size);
void* corvel_engine_realloc(void* block, size_t size);
void corvel_engine_free(void* block);

#define malloc corvel_engine_malloc
#define calloc corvel_engine_calloc
#define realloc corvel_engine_realloc
#define free corvel_engine_free
#endif
