#pragma once
// Blocking FTP calls run on a worker thread while the UI thread keeps handling events in a local loop;
// what the worker reports reaches the UI thread through PostToUi.
#include <functional>

namespace vx {

// Runs the work on a new thread and waits for it in a local event loop; the work's exception is raised
// here. Without an application object the work runs on the calling thread.
void RunOnWorker(const std::function<void()>& work);
// Queues the function to the UI thread (runs it at once when called there or without an application).
void PostToUi(std::function<void()> function);
// Whether a RunOnWorker is waiting on this thread.
bool WorkerRunning();

}  // namespace vx
