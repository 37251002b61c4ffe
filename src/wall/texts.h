// The user-visible texts of the wallpapers, in English, Spanish and French.
#pragma once

#include "state/lang.h"

namespace wall::text {

// The order within a triple is fixed, and two strings swapped by mistake would still compile.
// Accented letters and curly quotes stand directly in the literals, so the file's encoding must be
// the one the compiler expects.
inline constexpr state::TextTriple kDisplayNotFound{"Display not found", "Pantalla no encontrada", "Écran introuvable"};
// WorkerW is the name of a Windows window class and stays the same in every language.
inline constexpr state::TextTriple kNoDesktopLayer{"Couldn't find the desktop layer (WorkerW)",
                                                   "No encontré la capa del escritorio (WorkerW)",
                                                   "Couche du bureau introuvable (WorkerW)"};
inline constexpr state::TextTriple kNoSuchWallpaper{"That wallpaper no longer exists", "Ese fondo ya no existe",
                                                    "Ce fond n'existe plus"};
// Names no subject, unlike kNoSuchWallpaper, so it fits any kind of missing thing.
inline constexpr state::TextTriple kNotFound{"Not found", "No existe", "Introuvable"};
inline constexpr state::TextTriple kBuiltinUndeletable{"Built-in wallpapers can't be deleted",
                                                       "Los fondos incluidos no se pueden borrar",
                                                       "Les fonds inclus ne peuvent pas être supprimés"};
inline constexpr state::TextTriple kCantRename{"Can't be renamed", "No se puede renombrar", "Impossible de renommer"};
// The title of the alert that rotate_wallpapers raises. The wallpaper's name is passed separately,
// so there is no placeholder.
inline constexpr state::TextTriple kNewWallpaper{"New wallpaper", "Nuevo fondo", "Nouveau fond"};
// Forms a pair with kAutostartOffFailed; a change of wording in one belongs in the other too.
inline constexpr state::TextTriple kAutostartOnFailed{"Couldn't turn on start with Windows",
                                                      "No pude activar el inicio con Windows",
                                                      "Impossible d'activer le lancement avec Windows"};
inline constexpr state::TextTriple kAutostartOffFailed{"Couldn't turn off start with Windows",
                                                       "No pude desactivar el inicio con Windows",
                                                       "Impossible de désactiver le lancement avec Windows"};
// index.html is a literal file name and must not be translated. kSceneNeedsIndex states the same
// requirement when it is not met.
inline constexpr state::TextTriple kPickSceneFolder{"Choose the scene folder (with index.html)",
                                                    "Elige la carpeta de la escena (con index.html)",
                                                    "Choisissez le dossier de la scène (avec index.html)"};
inline constexpr state::TextTriple kImportTitle{"Import wallpapers", "Importar fondos", "Importer des fonds"};
inline constexpr state::TextTriple kImportFilter{"Videos, images and scenes", "Videos, imágenes y escenas",
                                                 "Vidéos, images et scènes"};
// The quotation marks belong to each language's text, so {} takes the bare name. French also has
// spaces inside its marks and before the colon.
inline constexpr state::TextTriple kSceneNeedsIndex{"“{}”: a scene folder must contain an index.html",
                                                    "“{}”: la carpeta de una escena debe tener un index.html",
                                                    "« {} » : le dossier d'une scène doit contenir un index.html"};
// Mixes a bare {} with the named {ext}, which std::format does not accept, so the text cannot be
// handed to it as it stands. Placeholder names are spelt alike in all three languages and must
// stay so. The dot is already in the text: "mkv" goes in without one. Adjacent literals are joined
// with nothing between them, hence the space kept before the closing quote in the French text.
inline constexpr state::TextTriple kNoHardwareDecode{
    "“{}”: .{ext} can't be played with hardware acceleration. Convert it to MP4 (H.264/H.265) or WebM.",
    "“{}”: .{ext} no se puede reproducir con aceleración de hardware. Conviértelo a MP4 (H.264/H.265) o WebM.",
    "« {} » : le .{ext} ne peut pas être lu avec l'accélération matérielle. Convertissez-le en MP4 (H.264/H.265) ou "
    "WebM."};
// Offers no conversion, unlike kNoHardwareDecode, which names formats to convert to.
inline constexpr state::TextTriple kUnsupported{"“{}”: .{ext} format not supported", "“{}”: formato .{ext} no soportado",
                                                "« {} » : format .{ext} non pris en charge"};
// The file system's own reason follows, after a colon.
inline constexpr state::TextTriple kCantCopy{"“{}”: couldn't copy it into the library",
                                             "“{}”: no pude copiarlo a la biblioteca",
                                             "« {} » : impossible de le copier dans la bibliothèque"};
inline constexpr state::TextTriple kNotAFile{"“{}”: only files and scene folders can be imported",
                                             "“{}”: solo se pueden importar archivos y carpetas de escenas",
                                             "« {} » : seuls les fichiers et les dossiers de scènes peuvent être importés"};
// Past the bound of its kind, {max} being that bound with its unit.
inline constexpr state::TextTriple kFileTooLarge{"“{}”: the file is too large for a wallpaper (over {max})",
                                                 "“{}”: el archivo es demasiado grande para un fondo (más de {max})",
                                                 "« {} » : le fichier est trop volumineux pour un fond d'écran "
                                                 "(plus de {max})"};
// The unit comes in with {max}, so the sentence names none; kGiB and kMiB hold the translated
// units.
inline constexpr state::TextTriple kSceneFolderTooLarge{
    "“{}”: the scene folder is too large for a wallpaper (over {max})",
    "“{}”: la carpeta de la escena es demasiado grande para un fondo (más de {max})",
    "« {} » : le dossier de la scène est trop volumineux pour un fond d'écran (plus de {max})"};
// Binary units: 1 GiB is 1024 MiB. French counts in octets, hence Gio and Mio.
inline constexpr state::TextTriple kGiB{"GiB", "GiB", "Gio"};
inline constexpr state::TextTriple kMiB{"MiB", "MiB", "Mio"};
inline constexpr state::TextTriple kFileEmpty{"“{}”: the file is empty", "“{}”: el archivo está vacío",
                                              "« {} » : le fichier est vide"};
// {why} stands in parentheses inside the sentence, so it should be a short phrase with no capital
// or full stop. picture_fault words its own reasons that way, for example "the file is empty".
// Those are English only, so such a reason would read as English within the Spanish and French
// texts.
inline constexpr state::TextTriple kPictureDamaged{"“{}”: the picture is damaged ({why})",
                                                   "“{}”: la imagen está dañada ({why})",
                                                   "« {} » : l'image est endommagée ({why})"};
// The broadest of three video faults. kVideoNoStream is narrower, for a file that lacks a video
// stream, and kVideoNoFrame is for a video of which no frame decodes.
inline constexpr state::TextTriple kVideoUnreadable{"“{}”: the file is damaged or is not a video",
                                                    "“{}”: el archivo está dañado o no es un video",
                                                    "« {} » : le fichier est endommagé ou n'est pas une vidéo"};
inline constexpr state::TextTriple kVideoNoStream{"“{}”: the file has no video stream",
                                                  "“{}”: el archivo no tiene pista de video",
                                                  "« {} » : le fichier n'a pas de piste vidéo"};
// French uses "image" for a single video frame here, not for a picture file.
inline constexpr state::TextTriple kVideoNoFrame{"“{}”: the video is damaged: not one frame can be decoded",
                                                 "“{}”: el video está dañado: no se puede decodificar ningún fotograma",
                                                 "« {} » : la vidéo est endommagée : aucune image ne peut être décodée"};
// A video the wallpaper page cannot play, told at import or when the page fails to play it; the
// copy follows as the optimisation's own messages.
inline constexpr state::TextTriple kUnplayableCodec{
    "“{}”: {codec} video can't play as a wallpaper, so a playable copy is being made",
    "“{}”: un video {codec} no se puede reproducir como fondo, así que se está creando una copia reproducible",
    "« {} » : une vidéo {codec} ne peut pas être lue en fond d'écran, une copie lisible est donc en cours de "
    "création"};
// The same message as kUnplayableCodec without {codec}, for use when there is no codec name to
// give.
inline constexpr state::TextTriple kUnplayable{
    "“{}”: this video can't play as a wallpaper, so a playable copy is being made",
    "“{}”: este video no se puede reproducir como fondo, así que se está creando una copia reproducible",
    "« {} » : cette vidéo ne peut pas être lue en fond d'écran, une copie lisible est donc en cours de création"};
// The two texts above announce that a copy is being made; this one says that none could be, so it
// leaves the conversion to the user. It suggests only H.264 for MP4, where kNoHardwareDecode also
// allows H.265. Being two sentences, it ends in a full stop, which the single-sentence texts do
// without.
inline constexpr state::TextTriple kNoPlayableCopy{
    "“{}”: this video can't play as a wallpaper and no playable copy could be made. Convert it to MP4 (H.264) or "
    "WebM.",
    "“{}”: este video no se puede reproducir como fondo y no se pudo crear una copia reproducible. Conviértelo a "
    "MP4 (H.264) o WebM.",
    "« {} » : cette vidéo ne peut pas être lue en fond d'écran et aucune copie lisible n'a pu être créée. "
    "Convertissez-la en MP4 (H.264) ou WebM."};

}  // namespace wall::text
