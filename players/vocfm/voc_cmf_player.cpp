/*
 * Takes a file name from the command line, checks the sound card and plays a CMF file through the
 * FM driver or a VOC file through the voice module. During play a loop polls the keyboard until
 * the driver or module sets its status cell to 0. Errors end in ExitWithError, which uses two
 * flags to undo just what has been set up. The card check must come before either kind of play.
 */
#include "players/vocfm/voc_cmf_player.h"

#include <cctype>

#include "platform/pc/bits.h"
#include "platform/pc/keyboard_bios.h"

namespace sonvexa::vocfm {
namespace {

constexpr uint16_t SbBasePort = 0x220;
constexpr uint16_t CommandTailLength = 0x80;
constexpr uint16_t CommandTail = 0x81;
constexpr uint8_t CarriageReturn = 0x0D;

// The program's own data in real memory: file names for DOS, then the two status cells.
constexpr uint32_t DataSize = DosCalls::NameSize + 4;
// The status cells lie behind the 256 bytes for names. DosCalls refuses a name that would not fit
// there, so none can overwrite them.
constexpr uint16_t VoiceStatusOffset = DosCalls::NameSize;
constexpr uint16_t MusicStatusOffset = DosCalls::NameSize + 2;

constexpr uint8_t KeyEscape = 27;
constexpr uint8_t KeyPause = 'P';
constexpr uint8_t ScanLeft = 75;
constexpr uint8_t ScanRight = 77;
constexpr uint8_t BiosReadKey = 0x00;
constexpr uint8_t BiosKeyWaiting = 0x01;

FarPtr Allocate(Runtime& runtime, uint32_t size) { return runtime.Heap.GetMem(size); }

}  // namespace

// The extension runs from the first dot after the path, dot included: C:\A.B\X.Y.CMF gives .Y.CMF,
// and C:\A.B\X gives an empty string.
std::string FileExtension(std::string_view name) {
  const size_t last_name = name.find_last_of("\\/:");
  const std::string_view base = last_name == std::string_view::npos ? name : name.substr(last_name + 1);
  const size_t dot = base.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(base.substr(dot));
}

VocCmfPlayer::VocCmfPlayer(Runtime& runtime, MemoryUnit& memory, FarPtr voice_entry)
    : runtime_(runtime),
      machine_(runtime.Machine),
      memory_(memory),
      data_(Allocate(runtime, DataSize)),
      dos_(machine_, data_),
      sb_(machine_, {data_ + VoiceStatusOffset, data_ + MusicStatusOffset}, voice_entry) {}

// DOS leaves the command tail in the program segment prefix, its length at 80h and its text from
// 81h. Leading blanks are dropped and later ones kept. Capitals let VocCmfMain compare the
// extension directly.
std::string VocCmfPlayer::FileName() const {
  const FarPtr psp{runtime_.PrefixSegment, 0};
  const uint8_t length = machine_.Memory.Byte(psp + CommandTailLength);
  std::string name;
  bool started = false;
  for (uint16_t n = 0; n < length; ++n) {
    const uint8_t c = machine_.Memory.Byte(psp + CommandTail + n);
    if (c == CarriageReturn) break;
    if (!started && c == ' ') continue;
    started = true;
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name;
}

std::string VocCmfPlayer::MarkerPath() const {
  std::string path = runtime_.GetEnv("TMP");
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + MarkerName;
}

// The exit code is 0 here too, so the marker file is what shows the failure. Callers carry on as
// if this never returns.
void VocCmfPlayer::ExitWithError() {
  if (status_address_set_) sb_.FmRestoreStatusAddress();
  if (voice_ready_) sb_.VoiceTerminate();
  status_address_set_ = voice_ready_ = false;
  dos_.DosCreateFile(MarkerPath());
  Halt(0);
}

// An extended key takes two calls: Left gives 0, then 75. The caller must fetch the scan code
// right after the 0, or it passes for a character: Down has scan code 80, which is also P.
std::optional<uint8_t> VocCmfPlayer::ReadWaitingKey() {
  if (pending_scan_) {
    const uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  // This function only looks, with the zero flag set when no key waits; the next one takes the key
  // and would otherwise block the music loop.
  RegisterSet regs{.AX = MakeWord(BiosKeyWaiting, 0)};
  machine_.Interrupt(KeyboardVector, regs);
  if (regs.Zero()) return std::nullopt;
  regs = {.AX = MakeWord(BiosReadKey, 0)};
  machine_.Interrupt(KeyboardVector, regs);
  const uint8_t character = regs.AL();
  if (character == 0 || character == 0xE0) {
    pending_scan_ = regs.AH();
    return 0;
  }
  return static_cast<uint8_t>(std::toupper(character));
}

// An empty file counts as loaded, and PlayCmfBuffer then refuses it by its size. DosReadHuge
// counts size down to 0, so cmf_size_ keeps its own copy.
int VocCmfPlayer::LoadFileToBuffer(std::string_view name, uint16_t segment, uint16_t offset, uint32_t room) {
  const uint16_t handle = dos_.DosOpenFile(name);
  if (handle == 0) return 0;
  uint32_t size = dos_.DosFileSize(handle);
  cmf_size_ = size;
  int result = 0;
  if (size <= room) {
    // What lies after the file reads as music that ends at once.
    memory_.HugeFillChar({segment, offset}, room, 0);
    result = dos_.DosReadHuge(handle, offset, segment, size);
  }
  dos_.DosCloseFile(handle);
  return result;
}

void VocCmfPlayer::VocCmfMain() {
  // The buffer starts a segment, so that the music's own segment ends where the buffer does.
  const FarPtr block = memory_.HugeGetMem(CmfBufferSize + ParagraphSize);
  // Rounds up to the next paragraph: 2000h:0008h gives 2001h:0000h. The extra paragraph in the
  // request makes room for this.
  cmf_buffer_ = {static_cast<uint16_t>(block.Segment + (block.Offset + ParagraphSize - 1) / ParagraphSize),
                 0};
  const uint32_t heap_size = runtime_.Heap.End.Linear() - runtime_.Heap.Origin.Linear();
  // The heap shrinks slice by slice; the loop at the end goes back through the same sizes to the
  // full one.
  for (int n = 1; n <= HeapSlices; ++n) memory_.ResizeHeap(heap_size - n * HeapSlice);

  sb_.SetSbBasePort(SbBasePort);
  // Only 6, DSP and FM together, is above this limit. A DSP alone gives 4, and echoing ports with
  // a working FM chip give 3.
  if (sb_.CheckSbCard() <= card_check::DspAnswers) ExitWithError();
  const std::string name = FileName();

  // A name with neither extension plays nothing and ends without a marker file.
  if (FileExtension(name) == ".CMF") {
    if (sb_.FindFmDriver() == 0) ExitWithError();
    // Set as soon as the driver has the new address, so that any later error gives the old one
    // back.
    status_address_set_ = true;
    if (LoadFileToBuffer(name, cmf_buffer_.Segment, cmf_buffer_.Offset, CmfBufferSize) == 0) ExitWithError();
    PlayCmfBuffer(cmf_buffer_);
    sb_.FmRestoreStatusAddress();
    status_address_set_ = false;
  }
  if (FileExtension(name) == ".VOC") {
    if (sb_.ScanSbInterrupt() == 0) ExitWithError();
    if (sb_.VoiceInit(VoiceBufferUnits) != 0) ExitWithError();
    voice_ready_ = true;
    // The speaker stays off until PlayVocFile has opened the file.
    sb_.VoiceSpeaker(0);
    PlayVocFile(name);
    sb_.VoiceTerminate();
    voice_ready_ = false;
  }

  for (int n = HeapSlices - 1; n >= 0; --n) memory_.ResizeHeap(heap_size - n * HeapSlice);
}

// A header that the file does not hold whole, blocks that lie outside it, or a clock too slow for the
// timer are refused before the driver sees the music.
void VocCmfPlayer::PlayCmfBuffer(FarPtr buffer) {
  const RealMemory& memory = machine_.Memory;
  if (cmf_size_ < cmf_header::Size) ExitWithError();
  const uint16_t instruments = memory.Word(buffer + cmf_header::InstrumentOffset);
  const uint16_t music = memory.Word(buffer + cmf_header::MusicOffset);
  const uint16_t ticks = memory.Word(buffer + cmf_header::TicksPerSecond);
  const uint16_t count = memory.Word(buffer + cmf_header::InstrumentCount);
  constexpr uint32_t InstrumentSize = 16;
  // The instruments may end exactly where the file does, while the music must start before that
  // point. The sum is made in 32 bits, since 4,096 instruments of 16 bytes would already wrap to 0
  // in 16.
  if (ticks < cmf_header::FewestTicks || music >= cmf_size_ ||
      instruments + uint32_t{count} * InstrumentSize > cmf_size_) {
    ExitWithError();
  }

  sb_.FmResetDriver();
  // Adding half of ticks rounds to the nearest divisor: 96 ticks a second give 12,429 where plain
  // division gives 12,428.
  sb_.FmSetDriverClock(static_cast<uint16_t>((TimerClock + ticks / 2) / ticks));
  sb_.FmSetInstruments({buffer.Segment, static_cast<uint16_t>(buffer.Offset + instruments)}, count);
  sb_.FmPlayMusic({buffer.Segment, static_cast<uint16_t>(buffer.Offset + music)});
  transposition_ = 0;
  paused_ = false;
  while (sb_.FmReadStatus() != 0) {
    const std::optional<uint8_t> key = ReadWaitingKey();
    if (!key) continue;
    if (*key == KeyEscape) {
      // Esc does not leave the loop itself; the loop ends once the driver reports 0.
      sb_.FmStopMusic();
    } else if (*key == KeyPause) {
      if (paused_) {
        sb_.FmResumeMusic();
      } else {
        sb_.FmPauseMusic();
      }
      paused_ = !paused_;
    } else if (*key == 0) {
      // The second call fetches the scan code. The driver gets the total shift, not the step, so
      // two presses of Right send 1 and then 2.
      const std::optional<uint8_t> scan = ReadWaitingKey();
      if (scan == ScanLeft) --transposition_;
      if (scan == ScanRight) ++transposition_;
      sb_.FmTranspose(transposition_);
    }
  }
}

void VocCmfPlayer::PlayVocFile(std::string_view name) {
  const uint16_t handle = dos_.DosOpenFile(name);
  if (handle == 0) ExitWithError();
  sb_.VoiceSpeaker(1);
  // Output goes on in the background while the loop below watches the status word. On failure
  // ExitWithError also shuts down the voice module, as voice_ready_ is already set.
  if (sb_.VoiceOutputHandle(handle) != 0) ExitWithError();
  paused_ = false;
  while (sb_.GetVoiceStatus() != 0) {
    const std::optional<uint8_t> key = ReadWaitingKey();
    if (!key) continue;
    if (*key == KeyEscape) {
      sb_.VoiceStop();
    } else if (*key == KeyPause) {
      if (paused_) {
        sb_.VoiceContinue();
      } else {
        sb_.VoicePause();
      }
      paused_ = !paused_;
    } else if (*key == 0) {
      // Throws away the scan code; left pending, that of the Down key would be taken for P and
      // pause the sound.
      ReadWaitingKey();
    }
  }
}

}  // namespace sonvexa::vocfm
