/*
 * Renices just the calling thread by giving setpriority its kernel thread id.
 */
#include "store/backgroundthread.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tav {

void yieldToInteractiveThread() {
#ifdef __linux__
    // An absolute value, so repeated calls do not add up.
    constexpr int kBackgroundNice = 10;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBackgroundNice);
#endif
}

}  // namespace tav
