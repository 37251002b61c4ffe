// The user-visible texts of the file converter, in English, Spanish and French.
#pragma once

#include <string>
#include <string_view>

#include "state/lang.h"

namespace wall::convert_text {

// Each text gives its wording in the order English, Spanish, French. All three are plain strings,
// so a swapped pair still compiles and only shows up as the wrong language on screen. A new text
// has to keep that order.
inline constexpr state::TextTriple kPickTitle{"Choose what to convert", "Elige qué quieres convertir",
                                              "Choisissez quoi convertir"};
// The wording names two causes, quotes and control characters. A path refused for some other
// reason needs a text of its own, or the person is told something untrue.
inline constexpr state::TextTriple kUnsafeRevealPath{
    "Can't show a path that contains quotes or control characters",
    "No se puede mostrar una ruta con comillas o caracteres de control",
    "Impossible d'afficher un chemin contenant des guillemets ou des caractères de contrôle"};
inline constexpr state::TextTriple kAlreadyRunning{"A conversion is already running", "Ya hay una conversión en marcha",
                                                   "Une conversion est déjà en cours"};
inline constexpr state::TextTriple kCantStartRun{"Couldn't start the conversion", "No se pudo iniciar la conversión",
                                                 "Impossible de lancer la conversion"};
inline constexpr state::TextTriple kRunStopped{"The conversion stopped unexpectedly",
                                               "La conversión se detuvo de forma inesperada",
                                               "La conversion s'est arrêtée de façon inattendue"};
inline constexpr state::TextTriple kFfmpegMissing{"FFmpeg is missing", "Falta FFmpeg", "FFmpeg manquant"};
inline constexpr state::TextTriple kUnknownFormat{"Unknown format", "Formato desconocido", "Format inconnu"};
inline constexpr state::TextTriple kCantStartFfmpeg{"Couldn't start FFmpeg", "No se pudo iniciar FFmpeg",
                                                    "Impossible de lancer FFmpeg"};
inline constexpr state::TextTriple kCancelled{"Cancelled", "Cancelado", "Annulé"};
// The Spanish and French start in lower case, unlike the messages around them, so they read as
// part of a longer line. The English can't show this, as FFmpeg is a name.
inline constexpr state::TextTriple kFfmpegError{"FFmpeg error", "error de FFmpeg", "erreur FFmpeg"};
inline constexpr state::TextTriple kNoAudio{"No audio in this file", "No hay audio en este archivo",
                                            "Pas d'audio dans ce fichier"};
inline constexpr state::TextTriple kDamaged{"The file is damaged", "El archivo está dañado", "Le fichier est endommagé"};
inline constexpr state::TextTriple kSizeUnsupported{"The video size isn't supported",
                                                    "El tamaño del vídeo no es compatible",
                                                    "La taille de la vidéo n'est pas prise en charge"};
// Names no cause, unlike the texts above for missing audio, damage and an unsupported size.
inline constexpr state::TextTriple kCantConvert{"FFmpeg couldn't convert this file",
                                                "FFmpeg no pudo convertir este archivo",
                                                "FFmpeg n'a pas pu convertir ce fichier"};
inline constexpr state::TextTriple kEmptyOutput{"The conversion produced an empty file",
                                                "La conversión produjo un archivo vacío",
                                                "La conversion a produit un fichier vide"};
// Has no object and no final stop, so it can stand before ": " and a reason in with_reason.
inline constexpr state::TextTriple kCantOpen{"Couldn't open", "No se pudo abrir", "Impossible d'ouvrir"};
inline constexpr state::TextTriple kCantSave{"Couldn't save", "No se pudo guardar", "Impossible d'enregistrer"};
inline constexpr state::TextTriple kFileStem{"file", "archivo", "fichier"};

}  // namespace wall::convert_text

namespace wall {

// "<prefix>: <reason>", the prefix in the person's language.
inline std::string with_reason(const state::TextTriple& prefix, std::string_view reason) {
  // The language is picked at each call, while the reason is added as it comes, untranslated:
  // "Couldn't open" with "access denied" gives "Couldn't open: access denied". An empty reason
  // still leaves the colon and space at the end. The result owns its characters, so `reason` need
  // only live for the call.
  return std::string(state::pick_text(prefix)) + ": " + std::string(reason);
}

}  // namespace wall
