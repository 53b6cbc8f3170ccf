// kavelo-standin: runs the stand-in REST server and sync service until interrupted.
//   kavelo-standin --data DIR [--seed FILE] [--rest-port N] [--sync-port N]
//                  [--rest-prefix PATH] [--sync-prefix PATH] [--verbose]
//                  [--tls-cert PEM --tls-key PEM [--tls-sync-port N]]
//   kavelo-standin --write-seed FILE --products N --demo-password TEXT
#include "server.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Reads the command line, then either writes a seed file and exits or runs the server until a
// signal arrives. The server is started before its addresses and the seed's demo accounts are
// printed, and stopped after the wait loop sees stopRequested. Exit codes are 0 for success, 1 for
// a failure while running and 2 for wrong arguments.
volatile std::sig_atomic_t stopRequested = 0;
// Only sets the flag, since little else is allowed inside a signal handler; the loop in main does
// the actual stopping.
void onSignal(int) { stopRequested = 1; }

int usage()
{
  std::cerr << "usage: kavelo-standin --data DIR [--seed FILE] [--rest-port N] [--sync-port N]\n"
               "                      [--rest-prefix PATH] [--sync-prefix PATH] [--verbose]\n"
               "                      [--tls-cert PEM --tls-key PEM [--tls-sync-port N]]\n"
               "       kavelo-standin --write-seed FILE --products N --demo-password TEXT\n";
  return 2;
}

} // namespace

int main(int argc, char **argv)
{
  standin::Options options;
  std::string writeSeed, demoPassword;
  int products = 300;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the option's value, so the loop does not read it as an option. When the option
    // is the last argument it throws, which ends in the usage text.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc)
        throw std::invalid_argument(a);
      return argv[++i];
    };
    try {
      if (a == "--data")
        options.dataDir = next();
      else if (a == "--seed")
        options.seedFile = next();
      else if (a == "--rest-port")
        options.restPort = std::stoi(next());
      else if (a == "--sync-port")
        options.syncPort = std::stoi(next());
      else if (a == "--tls-cert")
        options.tlsCertFile = next();
      else if (a == "--tls-key")
        options.tlsKeyFile = next();
      else if (a == "--tls-sync-port")
        options.tlsSyncPort = std::stoi(next());
      else if (a == "--rest-prefix")
        options.restPrefix = next();
      else if (a == "--sync-prefix")
        options.syncPrefix = next();
      else if (a == "--write-seed")
        writeSeed = next();
      else if (a == "--products")
        products = std::stoi(next());
      else if (a == "--demo-password")
        demoPassword = next();
      else if (a == "--verbose")
        options.quiet = false;
      else
        return usage();
    } catch (...) {
      // Catches a missing value as well as a port or count that stoi cannot read or that does not
      // fit an int.
      return usage();
    }
  }
  try {
    // This mode needs no data directory and starts no server, so it comes before the check of
    // --data.
    if (!writeSeed.empty()) {
      // Counts bytes, not characters; an omitted password is empty and is refused here too.
      if (demoPassword.size() < 8) {
        std::cerr << "kavelo-standin: --demo-password needs at least 8 characters\n";
        return 2;
      }
      standin::Server::writeSeed(writeSeed, products, demoPassword);
      std::cout << "Seed with " << products << " products written to " << writeSeed << "\n";
      return 0;
    }
    if (options.dataDir.empty())
      return usage();
    standin::Server server(options);
    server.start();
    if (server.replacedOutdatedSeed())
      std::cout << "[standin] the demo seed has changed: the demo store in " << options.dataDir
                << " starts again from the new seed\n";
    std::cout << "[standin] REST server on " << server.restBaseUrl() << "\n"
              << "[standin] sync service on " << server.syncUrl() << "\n";
    // Zero means there is no TLS address to show.
    if (server.tlsSyncPort())
      std::cout << "[standin] sync service (TLS) on " << server.tlsSyncUrl() << "\n";
    if (!options.seedFile.empty()) {
      std::ifstream in(options.seedFile);
      // With exceptions turned off, a file that is absent or malformed gives a value that is not
      // an object, so the sign-in hints are left out and the server keeps running.
      auto seed = nlohmann::ordered_json::parse(in, nullptr, false);
      if (seed.is_object() && seed.contains("settings")) {
        const auto &s = seed["settings"];
        for (const auto &email : s.value("demo_sign_in", nlohmann::ordered_json::array()))
          std::cout << "[standin] demo sign-in: " << email.get<std::string>() << " / "
                    << s.value("demo_password", std::string()) << "\n";
        if (s.contains("demo_terminal")) {
          std::cout << "[standin] demo shared terminal: " << s["demo_terminal"].get<std::string>() << " / "
                    << s.value("demo_password", std::string()) << "\n";
          for (const auto &p : s.value("demo_pins", nlohmann::ordered_json::array()))
            std::cout << "[standin] demo terminal PIN of " << p.value("email", std::string()) << ": "
                      << p.value("pin", std::string()) << "\n";
        }
      }
    }
    // endl flushes, so a program reading this output through a pipe gets it all before the loop
    // begins.
    std::cout << "[standin] one-time codes are written to " << options.dataDir << "/outbox.log" << std::endl;
    // Until this point SIGINT and SIGTERM end the process at once, without server.stop().
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Looks at the flag ten times a second, so stopping begins within about 100 ms of a signal.
    while (!stopRequested)
      ::usleep(100 * 1000);
    server.stop();
    return 0;
  } catch (const std::exception &e) {
    // Failures from writing the seed or starting the server arrive here as exceptions and become
    // one line on stderr.
    std::cerr << "kavelo-standin: " << e.what() << "\n";
    return 1;
  }
}
