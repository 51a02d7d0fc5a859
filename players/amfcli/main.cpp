/*
 * Hands VirelloProgram to RunProgram, which supplies the runtime it works on.
 */
#include "platform/runtime/program.h"
#include "players/amfcli/virello.h"

int main(int argc, char** argv) { return sonvexa::RunProgram(argc, argv, sonvexa::VirelloProgram); }
