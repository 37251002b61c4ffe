// Wallpapers: windows behind the desktop icons, status and smart pause, rotation, import.
namespace wall {}
