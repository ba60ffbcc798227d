/*
 * Sets the calling thread's name on Linux; elsewhere the name is ignored.
 */
#include "common/thread_name.h"

#if defined(__linux__)
#include <pthread.h>

#include <cstring>
#endif

namespace tovan {

void Name_This_Thread(const char* name) {
#if defined(__linux__)
    char cut[16] = {};
    // Cut to 15 bytes so the zeroed 16th byte stays the terminator.
    std::strncpy(cut, name, sizeof cut - 1);
    pthread_setname_np(pthread_self(), cut);
#else
    (void)name;
#endif
}

}  // namespace tovan
