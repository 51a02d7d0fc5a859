/*
 * Puts sound-card style calls on top of libxmp: it chooses a card record, loads modules, plays
 * them and runs timer routines. SoundSystemInit comes first, since it fixes the rate and sets
 * ready_, without which the mixer and player calls refuse to start. MixerOpenChannels belongs
 * before PlayerStart, which mutes the channels beyond the opened count. Sound is pulled: Render
 * empties pending_, has PlayFrame refill it one library frame at a time, then moves the timer on
 * by the length of the block. PlayFrame also refreshes position, row, speed, tempo and the channel
 * snapshots. Load copies what callers may read out of the library's module, whose context stays
 * alive in the KitModule for playback.
 */
#include "platform/kit/sound_kit.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/kit/amf_layout.h"
#include "platform/pc/byte_view.h"
#include "platform/runtime/runtime.h"

namespace sonvexa::kit {
namespace {

// The header keeps the context as void* so that its users need not include xmp.h; the cast back is
// made here.
xmp_context Context(void* context) { return static_cast<xmp_context>(context); }

// The library's own range of mixing rates.
constexpr uint16_t LowestRate = XMP_MIN_SRATE;
constexpr uint16_t HighestRate = 48000;

// What a card's record holds before a probe has found the card; port, IRQ and DMA are not part of
// it.
struct CardTemplate {
  CardId Id;
  std::string_view Name;
  uint16_t Version;
  uint16_t MinRate, MaxRate;
  uint8_t Stereo;
  uint8_t MixerPresent;
};

// Every card sits where the machine puts it: 220h, IRQ 7, DMA 1.
constexpr uint16_t MachinePort = 0x220;
constexpr uint8_t MachineIrq = 7;
constexpr uint8_t MachineDma = 1;

// MachineCard yields five of these cards. The other two, Pro Audio Spectrum and its Plus, are
// reached when a caller passes their ID to SoundSystemInit.
constexpr std::array<CardTemplate, 7> Templates{{
    {SoundBlaster, "Sound Blaster", 0x0201, 4000, 22050, 0, 0},
    {SoundBlasterPro, "Sound Blaster Pro", 0x0302, 4000, 44100, 1, 1},
    {ProAudioSpectrum, "Pro Audio Spectrum", 0x0100, 4000, 44100, 1, 0},
    {ProAudioSpectrumPlus, "Pro Audio Spectrum Plus", 0x0100, 4000, 44100, 1, 1},
    {ProAudioSpectrum16, "Pro Audio Spectrum 16", 0x0100, 4000, 44100, 1, 1},
    {SoundBlaster16, "Sound Blaster 16", 0x0405, 4000, 44100, 1, 1},
    {Aria, "Aria Sound Card", 0x0100, 4000, 44100, 1, 0},
}};

// Null for an ID outside the table. SoundSystemInit tests for that because its ID comes from the
// caller; Probe doesn't, as its callers pass fixed IDs that are all in the table.
const CardTemplate* FindTemplate(uint8_t id) {
  for (const CardTemplate& entry : Templates) {
    if (entry.Id == id) return &entry;
  }
  return nullptr;
}

void CopyTemplate(const CardTemplate& entry, SoundCardRecord& card) {
  // The reset drops whatever the caller's record held, so a probe that fails leaves no stale port,
  // IRQ or DMA behind.
  card = SoundCardRecord{};
  card.Id = entry.Id;
  card.Version = entry.Version;
  card.SetName(entry.Name);
  card.MinRate = entry.MinRate;
  card.MaxRate = entry.MaxRate;
  card.Stereo = entry.Stereo;
  card.MixerPresent = entry.MixerPresent;
  card.SampleSize = 1;
}

// The match is exact and case-sensitive. A word that is not listed, "none" among them, gives
// NoCard, and SoundSystemInit then refuses to set up.
CardId MachineCard(std::string_view setting) {
  if (setting.empty() || setting == "sbpro") return SoundBlasterPro;
  if (setting == "sb") return SoundBlaster;
  if (setting == "sb16") return SoundBlaster16;
  if (setting == "pas16") return ProAudioSpectrum16;
  if (setting == "aria") return Aria;
  return NoCard;
}

void CopyText(std::string_view text, std::span<char> field) {
  // One byte is kept back for the terminator, so an 8-byte field takes 7 characters and cuts the
  // rest. The field must not be empty, or size() - 1 would wrap round.
  const size_t size = std::min(text.size(), field.size() - 1);
  std::fill(field.begin(), field.end(), '\0');
  std::copy_n(text.begin(), size, field.begin());
}

std::string_view FieldText(std::span<const char> field) {
  const std::string_view text(field.data(), field.size());
  // With no terminator, find gives npos and the whole field is the text. The view points into the
  // field and lasts no longer than the record.
  return text.substr(0, text.find('\0'));
}

// The four formats, told by their contents.
enum class Format { Unknown, Mod, S3m, Stm, Amf };

// The tag may come in shorter than four characters from a short file, hence the size test before
// the indexing. The casts to unsigned char matter because isdigit is undefined for negative
// values.
bool IsModTag(std::string_view tag) {
  static constexpr std::array<std::string_view, 9> Tags{"M.K.", "M!K!", "M&K!", "FLT4", "FLT8",
                                                        "4CHN", "6CHN", "8CHN", "CD81"};
  if (std::find(Tags.begin(), Tags.end(), tag) != Tags.end()) return true;
  // "nnCH", ten to 32 channels
  return tag.size() == 4 && std::isdigit(static_cast<unsigned char>(tag[0])) &&
         std::isdigit(static_cast<unsigned char>(tag[1])) && tag.substr(2) == "CH";
}

// Whether a MOD holds every pattern that its order table names: the library plays one that stops short
// of them as if it were whole, and may then write outside its own memory.
bool ModHoldsItsPatterns(const ByteView file) {
  constexpr size_t OrdersAt = 952;
  constexpr size_t OrderEntries = 128;
  constexpr size_t TagAt = 1080;
  constexpr size_t PatternsAt = 1084;
  constexpr size_t RowsAndBytes = 64 * 4;  // a pattern's rows, times the bytes of one channel's cell
  const std::string_view tag = file.Text(TagAt, 4);
  // Four channels stand for the tags not named below: M.K., M!K!, M&K!, FLT4 and 4CHN.
  size_t channels = 4;
  if (tag == "6CHN") channels = 6;
  if (tag == "8CHN" || tag == "FLT8" || tag == "CD81") channels = 8;
  // DetectFormat has already accepted the tag, so its first two characters are digits here: "12CH"
  // gives 1 * 10 + 2 = 12 channels.
  if (tag.size() == 4 && tag.substr(2) == "CH") {
    channels = static_cast<size_t>(tag[0] - '0') * 10 + static_cast<size_t>(tag[1] - '0');
  }
  // All 128 entries count, also those past the song's length. Patterns are numbered from 0, so the
  // file needs highest + 1 of them: with highest 9 and 4 channels that is 1084 + 10 * 4 * 256 =
  // 11324 bytes.
  uint8_t highest = 0;
  for (size_t i = 0; i < OrderEntries; ++i) highest = std::max(highest, file.Byte(OrdersAt + i));
  return file.Size() >= PatternsAt + (highest + size_t{1}) * channels * RowsAndBytes;
}

// The first mark that fits wins. AMF is told by its signature together with a version byte, STM by
// two single bytes and a minimum size, and the MOD tag is looked for last.
Format DetectFormat(const ByteView file) {
  constexpr size_t AmfVersion = 3;    // 10 to 14
  constexpr size_t S3mTag = 44;       // "SCRM"
  constexpr size_t StmEnd = 28;       // 1Ah
  constexpr size_t StmFileType = 29;  // 2: a module
  constexpr size_t ModTag = 1080;     // after 31 sample records and the order table
  if (file.Holds(0, "AMF") && file.Byte(AmfVersion) >= 10 && file.Byte(AmfVersion) <= 14) return Format::Amf;
  if (file.Holds(S3mTag, "SCRM")) return Format::S3m;
  if (file.Size() > 48 && file.Byte(StmEnd) == 0x1A && file.Byte(StmFileType) == 2) return Format::Stm;
  if (IsModTag(file.Text(ModTag, 4))) return Format::Mod;
  return Format::Unknown;
}

// Load refuses Format::Unknown before it gets here, so the 0 does not reach a record.
uint8_t TypeOf(Format format) {
  switch (format) {
    case Format::Mod: return module_type::ProTracker;
    case Format::S3m: return module_type::ScreamTracker3;
    case Format::Stm: return module_type::ScreamTracker2;
    case Format::Amf: return module_type::AdvancedModule;
    case Format::Unknown: break;
  }
  return 0;
}

int8_t KitPan(int library_pan) {  // 0..255 -> -63..63
  // 128 is the centre, and division truncates toward zero: 0 gives -128 * 63 / 127 = -63, 128
  // gives 0 and 255 gives 63.
  return static_cast<int8_t>(std::clamp((library_pan - 128) * 63 / 127, -63, 63));
}

int LibraryPan(int8_t amf_pan) {  // -64..64, or surround -> 0..255
  // Surround has to be caught before the clamp, which would turn it into an ordinary pan; it is
  // played from the centre. Otherwise -64 gives 0, 0 gives 127 and 64 gives 255.
  if (amf_pan == AmfSurround) return 128;
  return (std::clamp<int>(amf_pan, -64, 64) + 64) * 255 / 128;
}

// The kit's effect commands for the library's effects; 128 is none.
uint8_t KitEffect(uint8_t effect, uint8_t parameter) {
  // Exact codes are tried first. A3h and ABh must be caught here, since the test of the high
  // nibble further down would report both as fine volume slides. Effect 0 with parameter 0 is an
  // empty cell, not an arpeggio.
  switch (effect) {
    case 0x00: return parameter != 0 ? 136 : 128;    // arpeggio
    case 0x01: return 132;                           // portamento up
    case 0x02: return 133;                           // portamento down
    case 0x03: return 134;                           // tone portamento
    case 0x04: return 137;                           // vibrato
    case 0x05: return 138;                           // tone portamento and volume slide
    case 0x06: return 139;                           // vibrato and volume slide
    case 0x07: return 135;                           // tremolo
    case 0x08: return 142;                           // pan
    case 0x09: return 144;                           // sample offset
    case 0x0A: return 131;                           // volume slide
    case 0x0B: return 141;                           // position jump
    case 0x0C: return 130;                           // volume
    case 0x0D: return 140;                           // pattern break
    case 0x0F: return parameter < 0x20 ? 129 : 149;  // speed or tempo
    case 0xA3: return 129;                           // speed
    case 0xAB: return 149;                           // tempo
    default: break;
  }
  // These effects are told by their high nibble alone, so 90h to 9Fh all become 143. Codes below
  // 10h that were not matched above end in the default.
  switch (effect & 0xF0) {
    case 0x90: return 143;  // retrigger
    case 0xA0: return 145;  // fine volume slide
    case 0x50: return 146;  // finetune
    case 0xC0: return 147;  // note cut
    case 0xD0: return 148;  // note delay
    default: return 128;
  }
}

}  // namespace

std::string_view SoundCardRecord::NameText() const { return FieldText(Name); }
void SoundCardRecord::SetName(std::string_view name) { CopyText(name, Name); }
std::string_view InstrumentRecord::NameText() const { return FieldText(Name); }
std::string_view ModuleRecord::NameText() const { return FieldText(Name); }

// Covers more types than Load produces, which are 1, 2, 3 and 6.
std::string_view ModuleTypeName(uint8_t type) {
  switch (type) {
    case 1: return "NoiseTracker/ProTracker";
    case 2: return "Scream Tracker 2.0";
    case 3: return "Advanced Module";
    case 4: return "15-Samples SoundTracker";
    case 5: return "8-Samples StarTrekker";
    case 6: return "Scream Tracker 3.0";
    case 21:
    case 22: return "Triton FastTracker";
    default: return "Unknown";
  }
}

std::string NoteText(uint8_t note) {
  static constexpr std::array<std::string_view, 12> Names{"C-", "C#", "D-", "D#", "E-", "F-",
                                                          "F#", "G-", "G#", "A-", "A#", "B-"};
  // Twelve notes to the octave, counted from 0: 61 is 61 % 12 = 1 and 61 / 12 = 5, so "C#5". From
  // 120 on the octave has two digits and the text is four characters long.
  return std::string(Names[note % 12]) + std::to_string(note / 12);
}

void MixerFlipSampleSign(std::span<uint8_t> bytes) {
  // Flipping the top bit shifts the value by 128: 80h (-128) becomes 0, and 0 becomes the unsigned
  // midpoint 80h. It works in place, so a second call undoes the first.
  for (uint8_t& byte : bytes) byte ^= 0x80;
}

KitModule::~KitModule() {
  // The order matters: the player uses the module and the module lives in the context. The null
  // test serves Load, which clears the pointer when the library has refused the file.
  if (context_ != nullptr) {
    xmp_end_player(Context(context_));
    xmp_release_module(Context(context_));
    xmp_free_context(Context(context_));
  }
}

std::span<const int8_t> KitModule::SampleData(size_t instrument) const {
  // An index out of range gives the same empty span as an instrument without data. The span points
  // into the module and ends with it.
  if (instrument >= samples_.size()) return {};
  return samples_[instrument];
}

SoundKit::SoundKit(ExitChain& exits, std::string_view card_setting)
    : exits_(exits), machine_card_(MachineCard(card_setting)) {}

// The other constructor runs first and leaves driver_ null. That null is what the rest of the
// class tests to tell whether a card is to be driven or the caller pulls the sound itself.
SoundKit::SoundKit(Runtime& runtime) : SoundKit(runtime.Exits, runtime.GetEnv("SONVEXA_CARD")) {
  driver_ = std::make_unique<CardDriver>(runtime.Machine, runtime.Heap);
}

SoundKit::~SoundKit() {
  // PlayerClose drops ready_ just when the timer is already closed, so TimerClose goes first.
  // MixerClose closes the driver before the player's state goes away. Loaded modules are not freed
  // here; they belong to whoever loaded them.
  TimerClose();
  MixerClose();
  PlayerClose();
}

int SoundKit::Probe(SoundCardRecord& card, CardId id) const {
  // The template is copied before the comparison, so the record describes the card even when the
  // result is 1. Its port, IRQ and DMA are filled in just for the machine's own card.
  CopyTemplate(*FindTemplate(id), card);
  if (machine_card_ != id) return 1;
  card.Port = MachinePort;
  card.Irq = MachineIrq;
  card.Dma = MachineDma;
  return 0;
}

int SoundKit::ProbeAria(SoundCardRecord& card) const { return Probe(card, Aria); }
int SoundKit::ProbePas(SoundCardRecord& card) const { return Probe(card, ProAudioSpectrum16); }
int SoundKit::ProbeSoundBlaster16(SoundCardRecord& card) const { return Probe(card, SoundBlaster16); }
int SoundKit::ProbeSoundBlasterPro(SoundCardRecord& card) const { return Probe(card, SoundBlasterPro); }
int SoundKit::ProbeSoundBlaster(SoundCardRecord& card) const { return Probe(card, SoundBlaster); }

void SoundKit::RegisterExitRoutine(std::function<void()> routine) {
  // The exit chain may outlive the kit, and the routine may refer to it. alive_ is the sole owner
  // of its flag, so the weak pointer expires with the kit and the routine is then skipped.
  exits_.Add([alive = std::weak_ptr<const bool>(alive_), routine = std::move(routine)] {
    if (!alive.expired()) routine();
  });
}

int16_t SoundKit::SoundSystemInit(const SoundCardRecord* card, uint16_t rate, uint16_t buffer_size,
                                  uint16_t options) {
  (void)options;  // no option changes what the kit does
  if (machine_card_ == NoCard) return init_result::NoCard;
  SoundCardRecord found;
  if (card == nullptr) {
    // The && chain stops at the first probe that returns 0, with that card left in found. Each
    // probe rewrites the record, so nothing of a failed one stays in it.
    if (ProbeAria(found) != 0 && ProbePas(found) != 0 && ProbeSoundBlaster16(found) != 0 &&
        ProbeSoundBlasterPro(found) != 0 && ProbeSoundBlaster(found) != 0) {
      return init_result::NoCard;
    }
  } else {
    const CardTemplate* entry = FindTemplate(card->Id);
    if (entry == nullptr) return init_result::NoCard;
    // Just the ID and the three settings come from the caller's record; name, rates, stereo and
    // mixer flags are the template's.
    CopyTemplate(*entry, found);
    found.Port = card->Port;
    found.Irq = card->Irq;
    found.Dma = card->Dma;
    // IRQ and DMA are replaced together with the port, so a caller that leaves the port open loses
    // its own values for those two as well.
    if (found.Port == 0 || found.Port == 0xFFFF) {
      found.Port = MachinePort;
      found.Irq = MachineIrq;
      found.Dma = MachineDma;
    }
  }
  card_ = found;
  // Out-of-range values are bent into range instead of refused: a rate of 60000 becomes 48000, and
  // a buffer of 100 bytes becomes 256.
  rate_ = std::clamp(rate, LowestRate, HighestRate);
  buffer_size_ = std::clamp(buffer_size, MinBufferSize, MaxBufferSize);
  if (driver_) {
    // A song in progress was started at the old rate and channel layout, so it ends before the
    // card is opened anew. Output is off afterwards, and MixerStartOutput has to be called again.
    PlayerStop();
    output_running_ = false;
    if (!driver_->Open(card_.Port, card_.Irq, card_.Dma, rate_, buffer_size_)) {
      ready_ = false;
      return init_result::DeviceError;
    }
    // The card decides: the rate it plays at, and whether the library mixes the two sides apart.
    rate_ = driver_->Rate();
    card_.Stereo = driver_->Stereo() ? 1 : 0;
  }
  timer_open_ = true;
  ready_ = true;
  return init_result::Ok;
}

KitModule* SoundKit::ModuleLoad(std::span<const uint8_t> file, uint16_t options) {
  return Load(file, options, false);
}

KitModule* SoundKit::ModuleLoadAmf(std::span<const uint8_t> file, uint16_t options) {
  return Load(file, options, true);
}

KitModule* SoundKit::Load(std::span<const uint8_t> file, uint16_t options, bool amf_only) {
  const Format format = DetectFormat(ByteView(file));
  // ModuleLoadAmf rejects the other formats as unknown even though ModuleLoad would take them.
  if (format == Format::Unknown || (amf_only && format != Format::Amf)) {
    ModuleLoadError = load_result::UnknownFormat;
    return nullptr;
  }
  if (format == Format::Mod && !ModHoldsItsPatterns(ByteView(file))) {
    ModuleLoadError = load_result::Unreadable;
    return nullptr;
  }
  std::optional<AmfLayout> amf;
  if (format == Format::Amf) {
    // The layout is read from the file itself, before the library sees it, because its pan values
    // replace the library's further down.
    amf = ReadAmfLayout(ByteView(file));
    if (!amf) {
      ModuleLoadError = load_result::Unreadable;
      return nullptr;
    }
  }
  // The constructor is private, so make_unique can't reach it. Until the release at the end, the
  // unique_ptr frees the module on every early return.
  std::unique_ptr<KitModule> module(new KitModule);
  module->low_quality_ = (options & LowQuality) != 0;
  module->context_ = xmp_create_context();
  if (module->context_ == nullptr) {
    ModuleLoadError = load_result::NoMemory;
    return nullptr;
  }
  if (const int result =
          xmp_load_module_from_memory(Context(module->context_), file.data(), static_cast<long>(file.size()));
      result != 0) {
    // With no module loaded, just the context is freed. Clearing the pointer keeps the destructor
    // from ending, releasing and freeing it a second time.
    xmp_free_context(Context(module->context_));
    module->context_ = nullptr;
    // The file bears one of the four formats' marks, so whatever the library refuses is damage.
    ModuleLoadError = result == -XMP_ERROR_SYSTEM ? load_result::NoMemory : load_result::Unreadable;
    return nullptr;
  }

  xmp_module_info info{};
  xmp_get_module_info(Context(module->context_), &info);
  // A file cut short inside its samples leaves the library samples with a length and a loop but no
  // data, and its invert-loop command then writes through the missing data. Such a sample is silent.
  for (int s = 0; s < info.mod->smp; ++s) {
    xmp_sample& sample = info.mod->xxs[s];
    if (sample.data != nullptr) continue;
    sample.len = sample.lps = sample.lpe = 0;
    sample.flg = 0;
  }
  if (amf) {
    for (size_t c = 0; c < amf->Pans.size() && c < static_cast<size_t>(info.mod->chn); ++c) {
      // This must come before the record's pans are taken from the same xxc entries below. A file
      // pan of -64 becomes 0 for the library and then -63 in the record.
      info.mod->xxc[c].pan = LibraryPan(amf->Pans[c]);
    }
  }
  const xmp_module& source = *info.mod;
  int16_t result = load_result::Ok;
  ModuleRecord& record = module->Record;
  record.Type = TypeOf(format);
  CopyText(source.name, record.Name);
  // The record's count is a byte and its pan table is filled for at most 16 channels;
  // channel_count_ keeps the full number, and the player sizes its vectors by it.
  module->channel_count_ = source.chn;
  record.ChannelCount = static_cast<uint8_t>(std::clamp(source.chn, 0, 255));
  for (int c = 0; c < std::min(source.chn, 16); ++c) record.ChannelPans[c] = KitPan(source.xxc[c].pan);

  // The record counts up to 255 instruments and positions; the rest is not reachable through it.
  const int instruments = std::min(source.ins, 255);
  const int positions = std::min(source.len, 255);
  if (instruments < source.ins || positions < source.len) result = load_result::Warning;
  record.InstrumentCount = static_cast<uint8_t>(instruments);
  record.PositionCount = static_cast<uint8_t>(positions);
  for (int p = 0; p < positions; ++p) module->PositionPatterns.push_back(source.xxo[p]);

  // A computed size, not a measured one: both kinds of record, five bytes for each pattern cell
  // and, added in the loop below, the sample lengths. A pattern of 64 rows and 4 channels counts
  // 1280 bytes.
  uint32_t size = sizeof(ModuleRecord) + instruments * sizeof(InstrumentRecord);
  for (int p = 0; p < source.pat; ++p) size += source.xxp[p]->rows * source.chn * 5;
  module->Instruments.resize(instruments);
  module->samples_.resize(instruments);
  for (int i = 0; i < instruments; ++i) {
    const xmp_instrument& instrument = source.xxi[i];
    InstrumentRecord& out = module->Instruments[i];
    CopyText(instrument.name, out.Name);
    // An instrument without a sub-instrument keeps its name and nothing else. Where there are
    // several, the first one speaks for the whole instrument.
    if (instrument.nsm <= 0 || instrument.sub == nullptr) continue;
    const xmp_subinstrument& sub = instrument.sub[0];
    out.Volume = static_cast<uint8_t>(std::clamp(sub.vol, 0, 64));
    // The transposition is in semitones and the finetune in 1/128 of one, so 12 semitones double
    // the rate: 0 gives 8363 Hz and +12 gives 16726. At +36 the result would be 66904, which the
    // 16-bit field can't hold, so it is clamped to 65535.
    out.Rate = static_cast<uint16_t>(
        std::clamp(std::lround(8363.0 * std::exp2((sub.xpo + sub.fin / 128.0) / 12.0)), 1L, 65535L));
    // From here on a skipped instrument has volume and rate but neither handle, length nor loop,
    // and its SampleData is empty.
    if (sub.sid < 0 || sub.sid >= source.smp) continue;
    const xmp_sample& sample = source.xxs[sub.sid];
    if (sample.len <= 0 || sample.data == nullptr || (sample.flg & XMP_SAMPLE_SYNTH) != 0) continue;
    std::vector<int8_t>& data = module->samples_[i];
    data.resize(static_cast<size_t>(sample.len));
    const bool wide = (sample.flg & XMP_SAMPLE_16BIT) != 0;
    for (int n = 0; n < sample.len; ++n) {
      if (wide) {
        int16_t value = 0;
        // The length counts sample values, so value n of 16-bit data starts at byte 2n. memcpy
        // reads it without relying on alignment, and the high byte is kept: 1234h becomes 12h.
        std::memcpy(&value, sample.data + static_cast<ptrdiff_t>(n) * 2, sizeof value);
        data[n] = static_cast<int8_t>(value >> 8);
      } else {
        data[n] = static_cast<int8_t>(sample.data[n]);
      }
    }
    // One more than the index, so an instrument with data does not get handle 0.
    out.SampleHandle = static_cast<uint32_t>(i + 1);
    out.Length = static_cast<uint32_t>(sample.len);
    // Both loop fields keep their defaults unless the library marks a loop that isn't empty.
    if ((sample.flg & XMP_SAMPLE_LOOP) != 0 && sample.lpe > sample.lps) {
      out.LoopStart = static_cast<uint32_t>(sample.lps);
      out.LoopEnd = static_cast<uint32_t>(sample.lpe);
    }
    size += out.Length;
  }
  record.InstrumentTable = instruments > 0 ? 1 : 0;
  record.Size = size;
  // A warning comes with a usable module, so callers tell failure by the null pointer and not by a
  // nonzero ModuleLoadError. The pointer is the caller's until ModuleFree.
  ModuleLoadError = result;
  return module.release();
}

void SoundKit::ModuleFree(KitModule* module) {
  if (module == nullptr) return;
  // Stopping comes before the delete, since PlayerStop still needs the module's context and
  // playing_ would otherwise point at freed memory. A song that has ended by itself is still in
  // playing_ and is covered too.
  if (module == playing_) PlayerStop();
  delete module;
}

void SoundKit::MixerStartOutput() {
  if (!ready_ || output_running_) return;
  // Set before the driver starts, because Render delivers silence as long as the flag is off.
  // Without a driver, the flag alone lets the caller's own Render calls produce sound.
  output_running_ = true;
  if (driver_ && driver_->IsOpen()) driver_->Start([this](std::span<int16_t> frames) { Render(frames); });
}

int SoundKit::MixerOpenChannels(int count, int volume_table, const void* table) {
  (void)volume_table;  // the library's own volume curve serves every table type
  (void)table;
  if (!ready_) return -1;
  // Just remembered here: PlayerStart applies the count when it mutes channels, so a change does
  // not touch a song already playing. At the initial 0, every channel of a song would be mute.
  open_channels_ = std::clamp(count, 0, XMP_MAX_CHANNELS);
  return 0;
}

void SoundKit::MixerSetMasterVolume(uint8_t volume) {
  // Kept in the kit because the library takes a volume only while its player runs; PlayerStart
  // calls this again to hand it over. The library counts in percent: 64 gives 100, 32 gives 50.
  master_volume_ = std::min<uint8_t>(volume, 64);
  if (playing_ != nullptr) {
    xmp_set_player(Context(playing_->context_), XMP_PLAYER_VOLUME, master_volume_ * 100 / 64);
  }
}

uint8_t SoundKit::MixerChannelVolume(int channel) {
  return HasChannel(channel) ? snapshots_[channel].Volume : 0;
}

void SoundKit::MixerClose() {
  // Closing the driver comes first, so it no longer asks for blocks while the flags change. A song
  // stays loaded in the player, but its position stands still because Render now gives silence.
  if (driver_) driver_->Close();
  output_running_ = false;
  open_channels_ = 0;
}

// Guards the per-channel vectors, which PlayerStart sizes to channel_count_. It stays true after a
// song has ended by itself, so callers for which that matters test stopped_ as well.
bool SoundKit::HasChannel(int channel) const {
  return playing_ != nullptr && channel >= 0 && channel < playing_->channel_count_;
}

int SoundKit::PlayerStart(KitModule* module, uint16_t options) {
  if (!ready_ || module == nullptr) return -1;
  // The previous song ends even if the new one then fails to start. This also covers restarting
  // the same module, whose context can run one player at a time.
  if (playing_ != nullptr) PlayerStop();
  xmp_context context = Context(module->context_);
  if (xmp_start_player(context, rate_, card_.Stereo != 0 ? 0 : XMP_FORMAT_MONO) != 0) return -1;
  xmp_set_player(context, XMP_PLAYER_MIX, 100);
  xmp_set_player(context, XMP_PLAYER_INTERP, module->low_quality_ ? XMP_INTERP_NEAREST : XMP_INTERP_LINEAR);
  playing_ = module;
  loop_ = (options & 1) != 0;
  paused_ = false;
  stopped_ = false;
  position_ = 0;
  row_ = 0;
  const int channels = module->channel_count_;
  channel_states_.assign(channels, 0);
  channel_pans_.assign(channels, 0);
  snapshots_.assign(channels, ChannelSnapshot{});
  ticks_since_note_.assign(channels, 0);
  rows_reached_.assign(module->PositionPatterns.size(), 0);
  for (int c = 0; c < channels; ++c) {
    // The record has 16 pans; channels past them borrow the last one until PlayFrame reads the
    // library's own value.
    channel_pans_[c] = module->Record.ChannelPans[std::min(c, 15)];
    // Channels beyond the ones the mixer opened stay silent.
    if (c >= open_channels_) xmp_channel_mute(context, c, 1);
  }
  // The library's player exists only from here on, so the volume chosen earlier is handed over
  // now. playing_ has to be set already, or the call would merely store the value.
  MixerSetMasterVolume(master_volume_);
  xmp_frame_info frame{};
  xmp_get_frame_info(context, &frame);
  speed_ = static_cast<uint8_t>(frame.speed);
  tempo_ = static_cast<uint8_t>(frame.bpm);
  pending_.clear();
  pending_offset_ = 0;
  return 0;
}

void SoundKit::PlayerStop() {
  // The library's player ends while the pointer is still there. position_ and row_ are left alone
  // and keep reporting the last place until the next start.
  if (playing_ != nullptr) xmp_end_player(Context(playing_->context_));
  playing_ = nullptr;
  stopped_ = true;
  paused_ = false;
  pending_.clear();
  pending_offset_ = 0;
}

void SoundKit::PlayerPause() {
  // Render checks the flag and gives silence, leaving pending_ untouched, so resuming continues at
  // the very next sample.
  if (playing_ != nullptr && !stopped_) paused_ = true;
}

void SoundKit::PlayerResume() { paused_ = false; }

uint16_t SoundKit::PlayerState() const {
  // A song that reached its end has stopped_ set while playing_ still points to it; both cases
  // count as not playing.
  if (playing_ == nullptr || stopped_) return 0;
  return paused_ ? player_state::Playing | player_state::Paused : player_state::Playing;
}

int SoundKit::PlayerPosition() const { return position_; }
int SoundKit::PlayerRow() const { return row_; }

bool SoundKit::PlayerReachedRow(int position, int row) {
  if (position < 0 || position >= static_cast<int>(rows_reached_.size())) return false;
  // The entry is the highest row reached plus one, with 0 for none. After row 12 it is 13, so
  // asking for row 12 or an earlier one is true and for row 13 false. The look then clears it,
  // except that the row being played now stays on record.
  int& reached = rows_reached_[position];
  const bool result = reached > row;
  reached = PlayerState() != 0 && position == position_ ? row_ + 1 : 0;
  return result;
}

void SoundKit::PlayerStepPosition(int step) {
  if (playing_ == nullptr || stopped_) return;
  xmp_context context = Context(playing_->context_);
  // The sign of step alone counts: a positive one goes forward and anything else, 0 included, goes
  // back, one position per call. A negative result leaves position and queued sound as they were.
  const int position = step > 0 ? xmp_next_position(context) : xmp_prev_position(context);
  if (position >= 0) {
    position_ = position;
    row_ = 0;
    // What was rendered of the old position is not heard.
    pending_.clear();
    pending_offset_ = 0;
  }
}

uint16_t SoundKit::PlayerSpeedTempo() const { return static_cast<uint16_t>(tempo_ << 8 | speed_); }

// The event carries no note or instrument, so it changes settings without starting a sound.
// Callers must have checked that playing_ is set. What already waits in pending_ is heard
// unchanged first.
void SoundKit::InjectRowEffect(int channel, uint8_t effect, uint8_t parameter, uint8_t effect2,
                               uint8_t parameter2) {
  xmp_event event{};
  event.fxt = effect;
  event.fxp = parameter;
  event.f2t = effect2;
  event.f2p = parameter2;
  xmp_inject_event(Context(playing_->context_), channel, &event);
}

void SoundKit::PlayerSetSpeedTempo(uint16_t speed_tempo) {
  if (playing_ == nullptr || stopped_) return;
  const auto speed = static_cast<uint8_t>(speed_tempo & 0xFF);
  const auto tempo = static_cast<uint8_t>(speed_tempo >> 8);
  // Effect 0Fh would not do, because it reads parameters from 20h up as a tempo and could not set
  // such a speed.
  constexpr uint8_t SetSpeed = 0xA3;  // the library's S3M speed and tempo effects
  constexpr uint8_t SetTempo = 0xAB;
  constexpr uint8_t MinTempo = 32;
  const uint8_t new_speed = speed != 0 ? speed : speed_;
  // A tempo below 32 is raised to it, and 0 keeps the current one: 7D00h sets tempo 125 and leaves
  // the speed, 0A06h sets speed 6 and tempo 32.
  const uint8_t new_tempo = tempo != 0 ? std::max(tempo, MinTempo) : tempo_;
  InjectRowEffect(0, SetSpeed, new_speed, SetTempo, new_tempo);
  // Stored at once so that PlayerSpeedTempo agrees before the next frame; PlayFrame then
  // overwrites both with the library's values.
  speed_ = new_speed;
  tempo_ = new_tempo;
}

void SoundKit::PlayerSetChannelPan(int channel, int pan) {
  if (!HasChannel(channel) || stopped_) return;
  pan = std::clamp(pan, -63, 63);
  constexpr uint8_t SetPan = 0x08;  // 0 left .. 255 right
  // Maps -63 to 0, 0 to 63 * 255 / 126 = 127 and 63 to 255. KitPan turns the 127 back into 0, so a
  // centred channel still reads as centred after the next frame.
  InjectRowEffect(channel, SetPan, static_cast<uint8_t>((pan + 63) * 255 / 126), 0, 0);
  channel_pans_[channel] = static_cast<int8_t>(pan);
}

uint16_t SoundKit::PlayerChannelState(int channel) const {
  return HasChannel(channel) ? channel_states_[channel] : 0;
}

void SoundKit::PlayerMuteChannel(int channel) {
  if (!HasChannel(channel)) return;
  xmp_channel_mute(Context(playing_->context_), channel, 1);
  channel_states_[channel] |= ChannelMuted;
}

void SoundKit::PlayerUnmuteChannel(int channel) {
  if (!HasChannel(channel)) return;
  // A channel beyond the opened ones stays mute in the library even though its state bit is
  // cleared below.
  if (channel < open_channels_) xmp_channel_mute(Context(playing_->context_), channel, 0);
  channel_states_[channel] &= static_cast<uint16_t>(~ChannelMuted);
}

const ChannelSnapshot& SoundKit::PlayerChannelSnapshot(int channel) {
  // The result refers to one shared member that the next call overwrites, so a caller comparing
  // two channels has to copy the first. A channel that doesn't exist gives a default snapshot.
  snapshot_ = HasChannel(channel) ? snapshots_[channel] : ChannelSnapshot{};
  if (HasChannel(channel)) {
    // PlayFrame does not put state or pan into its snapshots; taking them here shows a mute or pan
    // change made since the last frame.
    snapshot_.State = channel_states_[channel];
    snapshot_.Pan = channel_pans_[channel];
  }
  return snapshot_;
}

void SoundKit::PlayerClose() {
  PlayerStop();
  // With the timer service still open, the kit stays ready and another song can start. Once
  // TimerClose has run, closing the player ends readiness until the next SoundSystemInit.
  ready_ = ready_ && timer_open_;
}

int SoundKit::TimerAddRoutine(std::function<void()> routine, uint16_t divisor) {
  // 0 means refused, as handles start at 1. They are not reused, even after TimerClose, so an old
  // handle can't remove a newer routine.
  if (!timer_open_) return 0;
  const int handle = next_handle_++;
  timer_routines_.push_back({.Handle = handle, .Routine = std::move(routine), .Divisor = divisor});
  return handle;
}

void SoundKit::TimerRemoveRoutine(int handle) {
  std::erase_if(timer_routines_, [handle](const TimerRoutine& entry) { return entry.Handle == handle; });
}

void SoundKit::TimerClose() {
  timer_routines_.clear();
  timer_open_ = false;
}

void SoundKit::TimerAdvance(uint32_t clocks) {
  // A routine may add or remove routines, so each pass looks the handle up again.
  std::vector<int> due;
  // Due calls are gathered first and run afterwards, since a routine may change the vector being
  // walked. Divisor 0 stands for 65536 clocks, about 18.2 calls a second. With divisor 11932, an
  // advance of 25000 clocks queues two calls and carries 1136 over.
  for (TimerRoutine& entry : timer_routines_) {
    const uint32_t period = entry.Divisor == 0 ? 0x10000 : entry.Divisor;
    entry.Clocks += clocks;
    while (entry.Clocks >= period) {
      entry.Clocks -= period;
      due.push_back(entry.Handle);
    }
  }
  for (const int handle : due) {
    const auto found = std::find_if(timer_routines_.begin(), timer_routines_.end(),
                                    [handle](const TimerRoutine& entry) { return entry.Handle == handle; });
    if (found != timer_routines_.end()) {
      // The call runs on a copy, because the routine may remove its own entry or add one that
      // moves the vector's storage, destroying the function while it runs.
      const std::function<void()> routine = found->Routine;
      routine();
    }
  }
}

// Needs playing_ to be set. It either fills pending_ with one frame or sets stopped_, and Render's
// loop relies on one of the two to move on.
void SoundKit::PlayFrame() {
  xmp_context context = Context(playing_->context_);
  pending_.clear();
  pending_offset_ = 0;
  if (xmp_play_frame(context) != 0) {
    stopped_ = true;
    return;
  }
  xmp_frame_info frame{};
  xmp_get_frame_info(context, &frame);
  // The library starts the song over by itself. Without the loop option, the first frame of the
  // second pass is discarded and playback ends there.
  if (!loop_ && frame.loop_count > 0) {
    stopped_ = true;
    return;
  }
  position_ = frame.pos;
  row_ = frame.row;
  if (position_ >= 0 && position_ < static_cast<int>(rows_reached_.size())) {
    // The maximum keeps the highest row when the song jumps back within a position, until
    // PlayerReachedRow looks and resets it.
    rows_reached_[position_] = std::max(rows_reached_[position_], row_ + 1);
  }
  speed_ = static_cast<uint8_t>(frame.speed);
  tempo_ = static_cast<uint8_t>(frame.bpm);
  const auto* samples = static_cast<const int16_t*>(frame.buffer);
  // buffer_size is in bytes, so half of it is the number of 16-bit values. Render deals in left
  // and right pairs, hence each mono value is stored twice.
  if (card_.Stereo != 0) {
    pending_.assign(samples, samples + frame.buffer_size / 2);
  } else {
    for (int n = 0; n < frame.buffer_size / 2; ++n) {
      pending_.push_back(samples[n]);
      pending_.push_back(samples[n]);
    }
  }
  for (int c = 0; c < playing_->channel_count_ && c < XMP_MAX_CHANNELS; ++c) {
    const xmp_channel_info& info = frame.channel_info[c];
    ChannelSnapshot& shot = snapshots_[c];
    // frame.frame is 0 on the first tick of a row, the one tick on which a note restarts the
    // count. The count stops at FFFFh instead of wrapping, so a long silence does not look like a
    // fresh note.
    if (frame.frame == 0 && info.event.note != 0)
      ticks_since_note_[c] = 0;
    else if (ticks_since_note_[c] < 0xFFFF)
      ++ticks_since_note_[c];
    shot.TicksSinceNote = ticks_since_note_[c];
    shot.Note = info.note < 120 ? info.note : 0;
    shot.Instrument = info.instrument;
    shot.Volume = std::min<uint8_t>(info.volume, 64);
    shot.Effect = KitEffect(info.event.fxt, info.event.fxp);
    shot.Parameter = info.event.fxp;
    channel_pans_[c] = KitPan(info.pan);
  }
}

void SoundKit::Render(std::span<int16_t> frames) {
  size_t filled = 0;
  while (filled < frames.size()) {
    // Tested again on every round, because PlayFrame may have ended the song; the rest of the
    // block then becomes silence.
    const bool playing = output_running_ && playing_ != nullptr && !stopped_ && !paused_;
    if (!playing) {
      std::fill(frames.begin() + static_cast<ptrdiff_t>(filled), frames.end(), int16_t{0});
      break;
    }
    if (pending_offset_ >= pending_.size()) {
      PlayFrame();
      continue;
    }
    // Blocks and library frames differ in length, so a frame may be split across calls.
    // pending_offset_ counts single 16-bit values, not pairs.
    const size_t count = std::min(frames.size() - filled, pending_.size() - pending_offset_);
    std::copy_n(pending_.begin() + static_cast<ptrdiff_t>(pending_offset_), count,
                frames.begin() + static_cast<ptrdiff_t>(filled));
    pending_offset_ += count;
    filled += count;
  }
  if (timer_open_ && rate_ != 0) {
    // The timer also runs through silence and pauses, as it follows the block's length. The
    // remainder prevents drift: 1024 values are 512 pairs, and at 22050 Hz 512 * 1193182 / 22050
    // gives 27705 clocks with 13934 carried into the next block.
    clock_remainder_ += static_cast<uint64_t>(frames.size() / 2) * TimerClock;
    const auto clocks = static_cast<uint32_t>(clock_remainder_ / rate_);
    clock_remainder_ %= rate_;
    // Routines run after the block is filled, so what they change in the music is heard in a later
    // block at the earliest.
    TimerAdvance(clocks);
  }
}

}  // namespace sonvexa::kit
