// Process entry: hands the command line, without the program name, to WinMain.
#include <string>
#include "app/shell.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.data(), 1);
}
