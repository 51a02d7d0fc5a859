// DOS on a fake host, with drive D: on a real temporary directory.
#pragma once

#include <string>

#include "platform/dos/dos.h"
#include "tests/support/fake_host.h"
#include "tests/support/temp_dir.h"

namespace sonvexa::test {

inline DriveTable DrivesWithD(const TempDir& dir) {
  DriveTable drives;
  drives.Add(3, dir.Path());
  return drives;
}

struct DosOnTempDir {
  FakeHost Host;
  Machine Pc{Host.Clock};
  TempDir Dir;
  Dos System{Pc, DrivesWithD(Dir)};
};

}  // namespace sonvexa::test
