// How long a program takes to list a directory and then ask after each file's size and date, as the
// file selector and the file utilities do, for directories of growing size. The time per file should
// not grow with the directory.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/wall_clock.h"

namespace {

namespace fs = std::filesystem;
using sonvexa::attr::Any;

struct Figures {
  double ListSeconds;
  double AskSeconds;
};

Figures Measure(const fs::path& dir, int count) {
  fs::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    // Long names with blanks, as music folders have them, and a few that fit as they are.
    const std::string name =
        i % 10 == 0 ? "T" + std::to_string(i) + ".MOD" : "Track number " + std::to_string(i) + ".mod";
    std::ofstream(dir / name) << "x";
  }
  sonvexa::WallClock clock(true);
  sonvexa::Machine machine(clock);
  sonvexa::DriveTable drives;
  drives.Add(3, dir);
  sonvexa::Dos dos(machine, std::move(drives));

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> names;
  sonvexa::SearchRecord record;
  for (sonvexa::DosError error = dos.FindFirst("D:\\*.*", Any, record); error == sonvexa::DosError::None;
       error = dos.FindNext(record)) {
    names.push_back(record.Name);
  }
  const auto listed = std::chrono::steady_clock::now();
  uint64_t total = 0;
  for (const std::string& name : names) {
    sonvexa::SearchRecord one;
    if (dos.FindFirst("D:\\" + name, Any, one) == sonvexa::DosError::None) total += one.Size + one.Time.Date;
  }
  const auto asked = std::chrono::steady_clock::now();
  if (names.size() != static_cast<size_t>(count) || total == 0)
    std::fprintf(stderr, "listed %zu of %d\n", names.size(), count);
  return {std::chrono::duration<double>(listed - start).count(),
          std::chrono::duration<double>(asked - listed).count()};
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() /
      ("sonvexa-listing-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::printf("%8s %10s %10s %12s\n", "files", "list s", "ask s", "us per file");
  for (const int count : {1000, 5000, 20000}) {
    const Figures figures = Measure(root / std::to_string(count), count);
    std::printf("%8d %10.3f %10.3f %12.1f\n", count, figures.ListSeconds, figures.AskSeconds,
                (figures.ListSeconds + figures.AskSeconds) * 1e6 / count);
  }
  fs::remove_all(root);
}
