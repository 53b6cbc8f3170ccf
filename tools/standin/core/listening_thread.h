// Runs the accept loop of a bound cpp-httplib server on a thread of its own.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace standin {

// Starts the loop and returns once it runs (or has already ended): the server's stop() does nothing
// before the loop reports it is running, and the loop would then wait in accept for ever.
inline std::thread startListening(httplib::Server &server)
{
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([&server, ended] {
    server.listen_after_bind();
    *ended = true;
  });
  while (!server.is_running() && !*ended)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return thread;
}

} // namespace standin
