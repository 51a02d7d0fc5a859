#include "platform/host/system_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/host/cp437.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace sonvexa {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// An Esc with nothing after it for this long is the Esc key, not the start of a sequence.
constexpr auto EscapeWait = 25ms;
// At most about 30 pictures a second.
constexpr auto PictureInterval = 33ms;

// The xterm mouse modes: button presses and releases, drags, and reports in the SGR form.
constexpr std::string_view MouseOn = "\x1B[?1000h\x1B[?1002h\x1B[?1006h";
constexpr std::string_view MouseOff = "\x1B[?1006l\x1B[?1002l\x1B[?1000l";

// What signal handlers see. Handlers may only set flags and put the terminal back, so this is the one
// state of the program that is not a member of an object.
struct SignalState {
  volatile sig_atomic_t Stop = 0;  // Ctrl-Z
  volatile sig_atomic_t Continued = 0;
  volatile sig_atomic_t Resized = 0;
  volatile sig_atomic_t End = 0;  // the number of a hang-up or termination signal
  bool HaveTerminal = false;
  termios Original{};
  // Written to the terminal when the program crashes: leaves the full screen and the mouse modes.
  std::array<char, 256> Reset{};
  size_t ResetLength = 0;
};
SignalState signals;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

constexpr std::array CrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::array EndSignals = {SIGHUP, SIGTERM, SIGINT};
// The signals that end a wait on the terminal.
constexpr std::array WakeSignals = {SIGHUP, SIGTERM, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

// What the handlers have noted, to tell whether a signal came in between two moments.
std::array<int, 4> NotedSignals() { return {signals.Stop, signals.Continued, signals.Resized, signals.End}; }

void OnStop(int /*signal*/) { signals.Stop = 1; }
void OnContinue(int /*signal*/) { signals.Continued = 1; }
void OnResize(int /*signal*/) { signals.Resized = 1; }
void OnEnd(int signal) { signals.End = signal; }

void OnCrash(int signal) {
  if (signals.HaveTerminal) {
    if (write(STDOUT_FILENO, signals.Reset.data(), signals.ResetLength) < 0) {
      // Nothing more can be done for the terminal.
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &signals.Original);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == OnCrash ? SA_RESETHAND : 0;
  sigaction(signal, &action, nullptr);
}

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
}

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr answers -1 for a name that is not a string capability.
  return value != nullptr && reinterpret_cast<intptr_t>(value) != -1 ? value : "";
}

// The VGA's 16 colours in xterm's 256-colour palette: the nearest entries of its colour cube and grey ramp.
constexpr std::array<short, 16> Vga256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};
// The VGA's colour order is blue, green, red in bits 0 to 2; ANSI's is red, green, blue.
constexpr std::array<short, 8> VgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// How pictures reach the terminal without ever holding the program up. ncurses writes to a descriptor of
// its own, which is a copy of the terminal except while it draws a picture: then it is a pipe, and what
// was drawn goes on from there to the terminal as far as the terminal takes it without waiting. While a
// picture is still on its way, the next ones wait, so a terminal that stops reading loses pictures, never
// sound.
class PictureRoute {
 public:
  PictureRoute() = default;
  ~PictureRoute() {
    for (const int fd : {terminal_, blocking_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  PictureRoute(const PictureRoute&) = delete;
  PictureRoute& operator=(const PictureRoute&) = delete;

  // ncurses' output, or empty when there is none; pictures then go straight to the terminal.
  FILE* Open() {
    const int curses_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (curses_fd < 0) return nullptr;
    FILE* out = fdopen(curses_fd, "w");
    if (out == nullptr) {
      close(curses_fd);
      return nullptr;
    }
    // A description of the terminal of its own, so that not waiting on it changes nothing for the shell
    // or a child that share standard output.
    const char* name = ttyname(STDOUT_FILENO);
    terminal_ = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    // What ncurses writes outside pictures still waits for the terminal, as it always did.
    blocking_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // The pipe holds a whole picture of the largest screen, drawn cell by cell in new colours, many
    // times over: ncurses never waits on it.
    if (terminal_ >= 0 && blocking_ >= 0 && pipe2(pipe_.data(), O_NONBLOCK | O_CLOEXEC) == 0 &&
        fcntl(pipe_[1], F_SETPIPE_SZ, PipeBytes) >= PipeBytes) {
      curses_fd_ = curses_fd;
    }
    return out;
  }

  // Between these two, what ncurses writes goes into the pipe.
  void BeginPicture() {
    if (curses_fd_ >= 0) dup2(pipe_[1], curses_fd_);
  }
  void EndPicture() {
    if (curses_fd_ < 0) return;
    dup2(blocking_, curses_fd_);
    fcntl(curses_fd_, F_SETFD, FD_CLOEXEC);
    std::array<char, 1 << 16> bytes;
    for (ssize_t count = 0; (count = read(pipe_[0], bytes.data(), bytes.size())) > 0;) {
      waiting_.append(bytes.data(), static_cast<size_t>(count));
    }
    ToTerminal();
  }

  // The terminal's descriptor while drawn output waits for it to take more, else -1.
  int WaitingDescriptor() const { return waiting_.empty() ? -1 : terminal_; }

  // Sends on what the terminal takes now; true when nothing is left waiting.
  bool ToTerminal() {
    while (!waiting_.empty()) {
      const ssize_t done = write(terminal_, waiting_.data(), waiting_.size());
      if (done < 0 && errno == EINTR) continue;
      if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (done <= 0) {
        waiting_.clear();  // a terminal that has gone takes nothing more
        return true;
      }
      waiting_.erase(0, static_cast<size_t>(done));
    }
    return true;
  }

  // Before ncurses writes outside a picture, and at the end: what waits goes first, waiting if need be.
  void Finish() {
    while (!ToTerminal()) {
      pollfd ready{.fd = terminal_, .events = POLLOUT};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) waiting_.clear();
    }
  }

 private:
  static constexpr int PipeBytes = 1 << 20;

  int curses_fd_ = -1;  // ncurses' descriptor while pictures go through the pipe
  int terminal_ = -1;   // does not wait
  int blocking_ = -1;
  std::array<int, 2> pipe_{-1, -1};
  std::string waiting_;  // drawn, not yet taken by the terminal
};

}  // namespace

// ncurses' state while the full screen is up, or was up and may come back.
struct SystemTerminal::Screen {
  PictureRoute Route;
  FILE* Out = nullptr;
  SCREEN* Curses = nullptr;
  bool Active = false;
  enum class Palette : uint8_t { None, Eight, Sixteen, Full } Colours = Palette::None;
  std::string CursorStyleSet;    // DECSCUSR, when the terminal has it
  std::string CursorStyleReset;  // back to the terminal's own cursor
  sonvexa::CursorStyle LastCursor = sonvexa::CursorStyle::Underline;
  bool CursorStyleKnown = false;  // false while the terminal may show another program's cursor style
  int AskedRows = 0;

  ~Screen() {
    if (Curses != nullptr) delscreen(Curses);
    if (Out != nullptr) std::fclose(Out);
  }

  // The pair and extra attributes that show a VGA attribute byte.
  void Style(uint8_t attribute, bool bright_backgrounds, bool monochrome, short& pair, attr_t& extra) const {
    const int foreground = attribute & 0x0F;
    int background = attribute >> 4;
    extra = A_NORMAL;
    if (!bright_backgrounds) {
      if ((background & 8) != 0) extra |= A_BLINK;
      background &= 7;
    }
    if (monochrome) {
      // The monochrome adapter knows underline, bright and reverse, not colours.
      if ((attribute & 0x77) == 0x70) extra |= A_REVERSE;
      if ((attribute & 0x07) == 0x01) extra |= A_UNDERLINE;
      if ((attribute & 0x08) != 0) extra |= A_BOLD;
      pair = 0;
      return;
    }
    switch (Colours) {
      case Palette::Full:
      case Palette::Sixteen: pair = static_cast<short>(1 + background * 16 + foreground); break;
      case Palette::Eight:
        // Pair 0 is the terminal's white on black, so the pairs count the foreground down from 7.
        pair = static_cast<short>((background & 7) * 8 + 7 - (foreground & 7));
        if (foreground >= 8) extra |= A_BOLD;
        if (background >= 8) extra |= A_BLINK;  // the Linux console shows it as a bright background
        break;
      case Palette::None:
        pair = 0;
        if (background > foreground) extra |= A_REVERSE;
        if (foreground >= 8) extra |= A_BOLD;
        break;
    }
  }
};

SystemTerminal::SystemTerminal() {
  is_terminal_ = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
  Handle(SIGTERM, OnEnd);
  Handle(SIGHUP, OnEnd);
  Handle(SIGINT, OnEnd);
  if (!is_terminal_) return;

  // The screen's glyphs need UTF-8, also where the user's locale is C.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  tcgetattr(STDIN_FILENO, &signals.Original);
  signals.HaveTerminal = true;
  for (const int signal : CrashSignals) Handle(signal, OnCrash);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  Handle(SIGWINCH, OnResize);
  SetInputMode();

  const char* term = std::getenv("TERM");
  has_mouse_ = term != nullptr && std::strncmp(term, "linux", 5) != 0 && std::strcmp(term, "dumb") != 0;
}

SystemTerminal::~SystemTerminal() {
  if (handed_screen_) {
    // The screen stays as it is for the parent, which draws over it: no end of the full screen. The
    // parent takes the last picture to be on the terminal, so the rest of it goes out first.
    if (screen_) screen_->Route.Finish();
    if (has_mouse_) WriteAll(MouseOff);
  } else {
    LeaveScreen();
  }
  screen_.reset();
  if (is_terminal_) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &signals.Original);
    signals.HaveTerminal = false;
    for (const int signal : CrashSignals) Handle(signal, SIG_DFL);
    Handle(SIGTSTP, SIG_DFL);
    Handle(SIGCONT, SIG_DFL);
    Handle(SIGWINCH, SIG_DFL);
  }
  for (const int signal : EndSignals) Handle(signal, SIG_DFL);
}

// Keys one at a time and unechoed; Ctrl-Z stops the program, Ctrl-C and Ctrl-\ are keys like any other.
void SystemTerminal::SetInputMode() const {
  termios mode = signals.Original;
  mode.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  mode.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  mode.c_lflag |= ISIG;
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
}

bool SystemTerminal::Show(const TextPicture& picture) {
  HandleSignals();
  if (!is_terminal_) return true;
  const bool active = screen_ && screen_->Active;
  if (active && SteadyClock::now() - last_picture_ < PictureInterval) return false;
  // The picture before is still on its way to a terminal that has not read it.
  if (active && !screen_->Route.ToTerminal()) return false;
  Present(picture);
  return true;
}

void SystemTerminal::ShowNow(const TextPicture& picture) {
  HandleSignals();
  if (is_terminal_) Present(picture);
}

void SystemTerminal::Present(const TextPicture& picture) {
  last_picture_ = SteadyClock::now();
  const bool active = screen_ && screen_->Active;
  const bool same_frame = active && picture.Columns == shown_.Columns && picture.Rows == shown_.Rows &&
                          picture.BrightBackgrounds == shown_.BrightBackgrounds &&
                          picture.Monochrome == shown_.Monochrome && cells_.size() == picture.Cells.size();
  std::vector<uint8_t> previous;
  if (same_frame) previous = cells_;
  cells_.assign(picture.Cells.begin(), picture.Cells.end());
  shown_ = picture;
  shown_.Cells = cells_;
  if (!active) StartScreen();
  if (!screen_ || !screen_->Active) return;
  if (!same_frame) {
    Draw(true);
    return;
  }
  const int rows = std::min(shown_.Rows, LINES), columns = std::min(shown_.Columns, COLS);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t at = (static_cast<size_t>(row) * shown_.Columns + column) * 2;
      if (previous[at] != cells_[at] || previous[at + 1] != cells_[at + 1]) PutCell(row, column);
    }
  }
  Draw(false);
}

void SystemTerminal::PutCell(int row, int column, bool as_shown) {
  const size_t at = (static_cast<size_t>(row) * shown_.Columns + column) * 2;
  if (at + 1 >= cells_.size()) return;
  short pair = 0;
  attr_t extra = A_NORMAL;
  screen_->Style(cells_[at + 1], shown_.BrightBackgrounds, shown_.Monochrome, pair, extra);
  const std::array<wchar_t, 2> glyph = {static_cast<wchar_t>(cp437::Glyph(cells_[at])), 0};
  cchar_t cell;
  setcchar(&cell, glyph.data(), extra, pair, nullptr);
  mvwadd_wch(as_shown ? curscr : stdscr, row, column, &cell);
}

void SystemTerminal::StartScreen() {
  if (!screen_) {
    screen_ = std::make_unique<Screen>();
    screen_->Out = screen_->Route.Open();
    screen_->Curses = newterm(nullptr, screen_->Out != nullptr ? screen_->Out : stdout, stdin);
    if (screen_->Curses == nullptr) {  // a terminal that terminfo does not know: nothing is drawn
      is_terminal_ = false;
      return;
    }
    if (has_colors()) {
      start_color();
      if (COLORS >= 256 && COLOR_PAIRS > 256) {
        screen_->Colours = Screen::Palette::Full;
      } else if (COLORS >= 16 && COLOR_PAIRS > 256) {
        screen_->Colours = Screen::Palette::Sixteen;
      } else if (COLOR_PAIRS >= 64) {
        screen_->Colours = Screen::Palette::Eight;
      }
      for (short background = 0; background < 16; ++background) {
        for (short foreground = 0; foreground < 16; ++foreground) {
          const short pair = static_cast<short>(1 + background * 16 + foreground);
          if (screen_->Colours == Screen::Palette::Full) {
            init_pair(pair, Vga256[foreground], Vga256[background]);
          } else if (screen_->Colours == Screen::Palette::Sixteen) {
            init_pair(pair, static_cast<short>((foreground & 8) + VgaToAnsi[foreground & 7]),
                      static_cast<short>((background & 8) + VgaToAnsi[background & 7]));
          }
        }
      }
      if (screen_->Colours == Screen::Palette::Eight) {
        for (short pair = 1; pair < 64; ++pair) {
          init_pair(pair, VgaToAnsi[7 - pair % 8], VgaToAnsi[pair / 8]);
        }
      }
    }
    nonl();
    noecho();
    typeahead(-1);  // keys are read here, not by ncurses
    const std::string style = Capability("Ss");
    if (!style.empty()) {
      screen_->CursorStyleSet = style;
      screen_->CursorStyleReset = Capability("Se");
    }
  } else {
    reset_prog_mode();
  }
  // ncurses took its own terminal mode; ours keeps Ctrl-Z working.
  SetInputMode();
  def_prog_mode();
  screen_->Active = true;
  if (has_mouse_) putp(std::string(MouseOn).c_str());

  std::string reset(MouseOff);
  reset += screen_->CursorStyleReset + Capability("cnorm") + Capability("sgr0") + Capability("rmcup");
  signals.ResetLength = std::min(reset.size(), signals.Reset.size());
  std::memcpy(signals.Reset.data(), reset.data(), signals.ResetLength);
  Resize();
}

void SystemTerminal::LeaveScreen() {
  if (!screen_ || !screen_->Active) return;
  screen_->Route.Finish();
  if (!screen_->CursorStyleReset.empty()) putp(screen_->CursorStyleReset.c_str());
  if (has_mouse_) putp(std::string(MouseOff).c_str());
  curs_set(1);
  endwin();
  screen_->Active = false;
  signals.ResetLength = 0;
  for (const std::string& line : std::exchange(notes_, {})) std::fprintf(stderr, "%s\n", line.c_str());
}

void SystemTerminal::Note(const std::string& line) {
  if (!(screen_ && screen_->Active)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  } else if (std::ranges::find(notes_, line) == notes_.end()) {
    notes_.push_back(line);
  }
}

void SystemTerminal::EndScreen() { LeaveScreen(); }

void SystemTerminal::LendToChild(bool keep_screen) {
  // A child that draws on the same screen comes after the whole of the last picture.
  if (screen_ && screen_->Active) screen_->Route.Finish();
  lent_screen_ = keep_screen && screen_ && screen_->Active;
  if (!lent_screen_) LeaveScreen();
  if (is_terminal_) tcsetattr(STDIN_FILENO, TCSADRAIN, &signals.Original);
}

void SystemTerminal::TakeBackFromChild(std::span<const uint8_t> left) {
  if (!is_terminal_) return;
  // A Ctrl-Z while the child had the terminal was the child's, and stopped this program with it.
  signals.Stop = 0;
  signals.Continued = 0;
  SetInputMode();
  if (!std::exchange(lent_screen_, false)) return;
  if (!left.empty() && left.size() == cells_.size()) {
    StartOver(left);
  } else {
    // Whatever the child left, the next picture starts the full screen anew and draws it all.
    LeaveScreen();
  }
}

void SystemTerminal::ContinueScreen(const TextPicture& picture) {
  if (!is_terminal_) return;
  shown_ = picture;
  StartOver(picture.Cells);
}

bool SystemTerminal::HandScreenToParent() {
  handed_screen_ = is_terminal_ && screen_ && screen_->Active;
  return handed_screen_;
}

// The terminal shows `shown` on its full screen, in the frame of `shown_`, but the terminal's modes, the
// cursor and the colours in effect are another program's. A new ncurses screen takes over from there:
// it is told what the terminal shows, so that its first picture draws only what differs, without a clear.
void SystemTerminal::StartOver(std::span<const uint8_t> shown) {
  cells_.assign(shown.begin(), shown.end());
  shown_.Cells = cells_;
  screen_.reset();  // gives ncurses' state back without a word to the terminal
  StartScreen();
  if (!screen_ || !screen_->Active) return;
  const int rows = std::min(shown_.Rows, LINES), columns = std::min(shown_.Columns, COLS);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      PutCell(row, column);
      PutCell(row, column, true);
    }
  }
  clearok(curscr, FALSE);
  clearok(newscr, FALSE);
  clearok(stdscr, FALSE);
  last_picture_ = SteadyClock::now();
}

// Takes the terminal's size, and asks a terminal that is too small for the picture to grow.
void SystemTerminal::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  if ((LINES < shown_.Rows || COLS < shown_.Columns) && screen_->AskedRows != shown_.Rows) {
    screen_->AskedRows = shown_.Rows;
    screen_->Route.Finish();
    putp(("\x1B[8;" + std::to_string(shown_.Rows) + ";" + std::to_string(shown_.Columns) + "t").c_str());
  }
}

void SystemTerminal::Draw(bool everything) {
  screen_->Route.BeginPicture();
  if (everything) {
    erase();
    const int rows = std::min(shown_.Rows, LINES), columns = std::min(shown_.Columns, COLS);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) PutCell(row, column);
    }
  }
  const bool cursor_inside =
      shown_.CursorRow < std::min(shown_.Rows, LINES) && shown_.CursorColumn < std::min(shown_.Columns, COLS);
  if (shown_.Cursor == CursorStyle::Hidden || !cursor_inside) {
    curs_set(0);
  } else {
    wmove(stdscr, shown_.CursorRow, shown_.CursorColumn);
    curs_set(1);
    if (!screen_->CursorStyleSet.empty() &&
        (everything || !screen_->CursorStyleKnown || shown_.Cursor != screen_->LastCursor)) {
      // Blinking underline or blinking block, as the VGA's cursor blinks.
      putp(tiparm(screen_->CursorStyleSet.c_str(), shown_.Cursor == CursorStyle::Block ? 1 : 3));
      screen_->CursorStyleKnown = true;
    }
  }
  screen_->LastCursor = shown_.Cursor;
  if (everything) clearok(curscr, TRUE);
  wrefresh(stdscr);
  screen_->Route.EndPicture();
}

void SystemTerminal::Bell() {
  if (!is_terminal_) return;
  if (screen_ && screen_->Active) {
    screen_->Route.BeginPicture();
    beep();
    screen_->Route.EndPicture();
  } else {
    WriteAll("\a");
  }
}

void SystemTerminal::Write(std::string_view text) {
  if (screen_ && screen_->Active) LeaveScreen();
  std::string out;
  for (const char byte : text) {
    switch (byte) {
      case '\r':
        if (is_terminal_) out += byte;
        break;
      case '\n':
      case '\b':
      case '\t':
      case '\a': out += byte; break;
      default: out += cp437::ToUtf8(std::string_view(&byte, 1));
    }
  }
  WriteAll(out);
}

void SystemTerminal::ReadInput() {
  bool got = false;
  while (!input_ended_) {
    pollfd ready{.fd = STDIN_FILENO, .events = POLLIN};
    if (poll(&ready, 1, 0) <= 0) break;
    std::array<char, 256> bytes;
    const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      input_ended_ = true;
      input_.Flush();
      break;
    }
    input_.Feed(std::string_view(bytes.data(), static_cast<size_t>(count)));
    got = true;
  }
  const auto now = SteadyClock::now();
  if (got) last_input_ = now;
  if (input_.Incomplete() && now - last_input_ >= EscapeWait) input_.Flush();
}

std::optional<TerminalEvent> SystemTerminal::Poll() {
  HandleSignals();
  // The rest of a picture that the terminal could not take at once.
  if (screen_ && screen_->Active) screen_->Route.ToTerminal();
  ReadInput();
  return input_.Next();
}

bool SystemTerminal::InputEnded() const { return input_ended_ && !input_.Incomplete(); }

int host::ReceivedEndSignal() { return signals.End; }

int SystemTerminal::EndSignal() const { return signals.End; }

void SystemTerminal::Wait(std::chrono::nanoseconds duration) {
  HandleSignals();
  if (input_.Incomplete()) {
    const auto left = EscapeWait - (SteadyClock::now() - last_input_);
    duration = std::max(std::chrono::nanoseconds::zero(), std::min(duration, std::chrono::nanoseconds(left)));
  }
  if (input_ended_) {
    // Nothing more can come in: a plain sleep.
    const timespec pause{
        .tv_sec = 0, .tv_nsec = static_cast<long>(std::min(duration, std::chrono::nanoseconds(1s)).count())};
    nanosleep(&pause, nullptr);
    return;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const timespec timeout{.tv_sec = seconds.count(), .tv_nsec = (duration - seconds).count()};
  const bool for_ever = duration == std::chrono::nanoseconds::max();
  // Input, and the rest of a picture once the terminal takes more of it, end the sleep.
  std::array<pollfd, 2> ready{
      {{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0}, {.fd = -1, .events = POLLOUT, .revents = 0}}};
  if (screen_ && screen_->Active) ready[1].fd = screen_->Route.WaitingDescriptor();
  // So do the signals. They are held from here and let in only while ppoll waits, and one that came
  // since they were last looked at skips the sleep, so that none is left until the next key.
  const std::array<int, 4> noted = NotedSignals();
  sigset_t held;
  sigset_t previous;
  sigemptyset(&held);
  for (const int signal : WakeSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous);
  if (NotedSignals() == noted) ppoll(ready.data(), ready.size(), for_ever ? nullptr : &timeout, &previous);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void SystemTerminal::HandleSignals() {
  if (!is_terminal_) return;
  if (signals.Stop != 0) {
    signals.Stop = 0;
    Suspend();
  }
  if (signals.Continued != 0) {
    signals.Continued = 0;
    SetInputMode();
    if (screen_ && screen_->Active) {
      def_prog_mode();
      Draw(true);
    }
  }
  if (signals.Resized != 0 && screen_ && screen_->Active) {
    signals.Resized = 0;
    Resize();
    Draw(true);
  }
}

// Ctrl-Z: the terminal goes back to the shell as it was, the program stops, and `fg` brings it back.
void SystemTerminal::Suspend() {
  const bool was_active = screen_ && screen_->Active;
  LeaveScreen();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &signals.Original);
  Handle(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Here again after `fg`.
  Handle(SIGTSTP, OnStop);
  signals.Continued = 0;
  SetInputMode();
  if (was_active) {
    StartScreen();
    Draw(true);
  }
}

}  // namespace sonvexa
