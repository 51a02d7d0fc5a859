#include "toolbox/error_text.h"

#include <algorithm>
#include <array>
#include <span>

namespace sonvexa {
namespace {

struct Message {
  uint8_t Code;
  std::string_view Text;
};

constexpr auto English = std::to_array<Message>({
    {0, "Operation completed"},
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "No enough memory"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {153, "Bad disk command"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {255, "Ctrl-Break pressed"},
});
constexpr std::string_view EnglishUnknown = "Unknown error";

constexpr auto Italian = std::to_array<Message>({
    {0, "Operazione completata con successo"},
    {1, "Codice di funzione DOS errato"},
    {2, "File non trovato"},
    {3, "Percorso non trovato"},
    {4, "Troppi files aperti"},
    {5, "Accesso al file negato"},
    {6, "Manipolazione scorretta del file"},
    {8, "Memoria insufficiente"},
    {10, "Ambiente non valido"},
    {11, "Formato non valido"},
    {12, "Codice di accesso al file errato"},
    {15, "Drive non valido"},
    {16, "Directory corrente non rimovibile"},
    {17, "Impossibile il \"Rename\" attraverso i drives"},
    {18, "Non ci sono pi\x97 files"},
    {100, "Errore di lettura dal disco"},
    {101, "Errore di scrittura sul disco"},
    {102, "File non assegnato"},
    {103, "File non aperto"},
    {104, "File non aperto in ingresso"},
    {105, "File non aperto in uscita"},
    {106, "Formato numerico scorretto"},
    {150, "Il dischetto \x8a protetto dalla scrittura"},
    {152, "Drive non pronto"},
    {154, "Errore nei dati"},
    {156, "Errore nella ricerca"},
    {158, "Settore non trovato"},
    {159, "Errore di fine carta"},
    {160, "Errore di scrittura sulla periferica"},
    {161, "Errore di lettura dalla periferica"},
    {162, "Errore di hardware"},
    {200, "Divisione per zero"},
    {201, "Errore nel controllo del \"Range\""},
    {202, "Errore di overflow dello \"Stack\""},
    {203, "Errore di overflow dello \"Heap\""},
    {204, "Operazione scorretta sui puntatori"},
    {205, "Overflow numerico"},
    {206, "Underflow numerico"},
    {207, "Operazione scorretta sui numeri"},
    {208, "File di overlay non presenti"},
    {209, "Errore nella lettura degli overlays"},
    {210, "Oggetto non inizializzato"},
    {211, "Chiamata a metodo astratto"},
    {212, "Errore di registrazione dello stream"},
    {213, "Indice di collezione fuori intervallo"},
    {214, "Errore di overflow della collezione"},
    {255, "Premuto Ctrl-Break"},
});
constexpr std::string_view ItalianUnknown = "Errore non riconosciuto";

std::string_view Find(std::span<const Message> list, uint8_t code, std::string_view unknown) {
  const auto found = std::ranges::find(list, code, &Message::Code);
  return found != list.end() ? found->Text : unknown;
}

}  // namespace

std::string_view ErrorMessage(uint8_t code, MessageLanguage language) {
  return language == MessageLanguage::Italian ? Find(Italian, code, ItalianUnknown)
                                              : Find(English, code, EnglishUnknown);
}

}  // namespace sonvexa
