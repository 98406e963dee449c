// Serves the file named on the command line through the media server and prints its URL; stops
// when standard input closes.
#include <iostream>
#include <string>

#include "platform/linux/loopback_media_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_media_serve ABSOLUTE_FILE\n";
    return 2;
  }
  const std::filesystem::path file = argv[1];
  vantorel::platform::LoopbackMediaServer server([&](const std::filesystem::path& p) { return p == file; });
  std::string error;
  if (!server.start(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << *server.url_for(file) << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
