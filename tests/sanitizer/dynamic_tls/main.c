/* Shows the leak checker's fault with dynamic TLS that scripts/test_sanitized works around:
 * a dynamic TLS block that starts 16 bytes into a page has its bounds read from the allocator's
 * header in front of it, and the checker's tracer crashes at exit.
 *
 *   main [aligned] [leak]
 *     aligned  first fill the heap so that the block lands 16 bytes into a page, as it may by
 *              chance in any larger program;
 *     leak     also lose one allocation, which the leak check must report. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void *filler[4096];  /* global, so the filler blocks stay reachable */

int main(int argc, char **argv) {
  int aligned = 0, leak = 0;
  for (int i = 1; i < argc; ++i) {
    aligned |= !strcmp(argv[i], "aligned");
    leak |= !strcmp(argv[i], "leak");
  }
  void *lib = dlopen(LIBRARY, RTLD_NOW);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  void **(*tlsSlot)(void) = (void **(*)(void))dlsym(lib, "tlsSlot");
  /* The 32-byte block shares its size class with these blocks, which a fresh thread cache hands
   * out in address order, 48 bytes apart: stop when the next one starts 16 bytes into a page. */
  for (int n = 0; aligned && n < 4096; ++n) {
    filler[n] = malloc(32);
    if (((uintptr_t)filler[n] + 48) % 4096 == 16) break;
  }
  void **slot = tlsSlot(); /* the first use in this thread allocates the block */
  printf("dynamic TLS block at %p, %lu bytes into its page\n", (void *)slot,
         (unsigned long)((uintptr_t)slot % 4096));
  slot[0] = malloc(100); /* held only by the thread-local: reachable, not a leak */
  if (leak) {
    void *lost = malloc(7);
    printf("lost a block at %p\n", lost);
  }
  fflush(stdout);
  return 0;
}
