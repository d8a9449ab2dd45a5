/* A library with a small block of thread-locals; loaded with dlopen, so the block is dynamic TLS,
 * allocated with malloc by the dynamic linker at its first use in each thread. */
__thread void *slot[4];

void **tlsSlot(void) { return slot; }
