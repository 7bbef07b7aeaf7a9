#pragma once
// Work threads that run beside the user-interface thread at start-up (the read-ahead of the
// work folder, the decoding of the photo previews) give way to it: when the cores are all
// busy, the user-interface thread is served first and its event loop keeps its pace.

namespace tav {

// Lowers the calling thread's scheduling priority (a nice value of 10 on Linux, where it is
// per thread); a thread that ends takes it with it. Elsewhere it does nothing.
void yieldToInteractiveThread();

}  // namespace tav
