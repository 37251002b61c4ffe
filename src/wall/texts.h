// The user-visible texts of the wallpapers, in English, Spanish and French.
#pragma once

#include "state/lang.h"

namespace wall::text {

inline constexpr state::TextTriple kDisplayNotFound{"Display not found", "Pantalla no encontrada", "Écran introuvable"};
inline constexpr state::TextTriple kNoDesktopLayer{"Couldn't find the desktop layer (WorkerW)",
                                                   "No encontré la capa del escritorio (WorkerW)",
                                                   "Couche du bureau introuvable (WorkerW)"};
inline constexpr state::TextTriple kNoSuchWallpaper{"That wallpaper no longer exists", "Ese fondo ya no existe",
                                                    "Ce fond n'existe plus"};
inline constexpr state::TextTriple kNotFound{"Not found", "No existe", "Introuvable"};
inline constexpr state::TextTriple kBuiltinUndeletable{"Built-in wallpapers can't be deleted",
                                                       "Los fondos incluidos no se pueden borrar",
                                                       "Les fonds inclus ne peuvent pas être supprimés"};
inline constexpr state::TextTriple kCantRename{"Can't be renamed", "No se puede renombrar", "Impossible de renommer"};
inline constexpr state::TextTriple kNewWallpaper{"New wallpaper", "Nuevo fondo", "Nouveau fond"};
inline constexpr state::TextTriple kAutostartOnFailed{"Couldn't turn on start with Windows",
                                                      "No pude activar el inicio con Windows",
                                                      "Impossible d'activer le lancement avec Windows"};
inline constexpr state::TextTriple kAutostartOffFailed{"Couldn't turn off start with Windows",
                                                       "No pude desactivar el inicio con Windows",
                                                       "Impossible de désactiver le lancement avec Windows"};
inline constexpr state::TextTriple kPickSceneFolder{"Choose the scene folder (with index.html)",
                                                    "Elige la carpeta de la escena (con index.html)",
                                                    "Choisissez le dossier de la scène (avec index.html)"};
inline constexpr state::TextTriple kImportTitle{"Import wallpapers", "Importar fondos", "Importer des fonds"};
inline constexpr state::TextTriple kImportFilter{"Videos, images and scenes", "Videos, imágenes y escenas",
                                                 "Vidéos, images et scènes"};
inline constexpr state::TextTriple kSceneNeedsIndex{"“{}”: a scene folder must contain an index.html",
                                                    "“{}”: la carpeta de una escena debe tener un index.html",
                                                    "« {} » : le dossier d'une scène doit contenir un index.html"};
inline constexpr state::TextTriple kNoHardwareDecode{
    "“{}”: .{ext} can't be played with hardware acceleration. Convert it to MP4 (H.264/H.265) or WebM.",
    "“{}”: .{ext} no se puede reproducir con aceleración de hardware. Conviértelo a MP4 (H.264/H.265) o WebM.",
    "« {} » : le .{ext} ne peut pas être lu avec l'accélération matérielle. Convertissez-le en MP4 (H.264/H.265) ou "
    "WebM."};
inline constexpr state::TextTriple kUnsupported{"“{}”: .{ext} format not supported", "“{}”: formato .{ext} no soportado",
                                                "« {} » : format .{ext} non pris en charge"};
// The file system's own reason follows, after a colon.
inline constexpr state::TextTriple kCantCopy{"“{}”: couldn't copy it into the library",
                                             "“{}”: no pude copiarlo a la biblioteca",
                                             "« {} » : impossible de le copier dans la bibliothèque"};
inline constexpr state::TextTriple kNotAFile{"“{}”: only files and scene folders can be imported",
                                             "“{}”: solo se pueden importar archivos y carpetas de escenas",
                                             "« {} » : seuls les fichiers et les dossiers de scènes peuvent être importés"};

}  // namespace wall::text
