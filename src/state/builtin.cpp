/*
 * Builds the built-in scenes and renames them from one compile-time table. The first public
 * function turns each row into a library item; the second goes over a library already made and
 * looks its items up in the same rows by id. A name is picked when the function runs, so after a
 * language change the old names stay until the relabelling is called.
 */
#include "state/builtin.h"

#include <array>

namespace state {
namespace {

struct Scene {
  // Stored monitor assignments refer to items by id, so changing one here cuts them off from its
  // scene.
  std::string_view id;
  std::string_view page;
  // The texts stand in the order English, Spanish, French.
  TextTriple name;
  std::string_view accent;
};

constexpr std::array<Scene, 6> kScenes{{
    {"builtin-sakura", "sakura.html", {"Sakura at sunset", "Sakura al atardecer", "Sakura au coucher du soleil"},
     "linear-gradient(180deg,#1d2766 0%,#4b47a6 30%,#c46fa8 58%,#ff9e8a 80%,#ffd49a 100%)"},
    {"builtin-ciudad", "ciudad.html", {"City at night", "Ciudad de noche", "Ville de nuit"},
     "linear-gradient(180deg,#04061a 0%,#101848 45%,#33296b 80%,#6b3a78 100%)"},
    {"builtin-espada", "espada.html", {"Sword hill", "La colina de la espada", "La colline de l'épée"},
     "linear-gradient(180deg,#2a6fd0 0%,#79bff0 45%,#dff3ff 60%,#56ad5d 70%,#3d9150 100%)"},
    {"builtin-aurora", "aurora.html", {"Northern lights", "Aurora boreal", "Aurore boréale"},
     "linear-gradient(160deg,#04111f 0%,#0b3b4a 45%,#2fd3a0 70%,#7b5cff 100%)"},
    {"builtin-seda", "seda.html", {"Liquid silk", "Seda líquida", "Soie liquide"},
     "linear-gradient(135deg,#1a0b2e 0%,#5b2a86 40%,#ff6aa2 75%,#ffc48a 100%)"},
    {"builtin-estrellas", "estrellas.html", {"Star voyage", "Viaje estelar", "Voyage stellaire"},
     "radial-gradient(circle at 50% 50%,#2b3a8a 0%,#0a0f2c 45%,#000 100%)"},
}};

Item builtin_entry(std::string_view id, std::string_view name, std::string_view page, std::string_view accent) {
  Item item;
  item.id = id;
  item.name = name;
  item.kind = "scene";
  // The page "sakura.html" gives "scenes/sakura.html".
  item.src = "scenes/" + std::string(page);
  item.builtin = true;
  item.accent = std::string(accent);
  return item;
}

}  // namespace

std::vector<Item> builtin_wallpapers() {
  std::vector<Item> out;
  out.reserve(kScenes.size());
  for (const auto& s : kScenes) out.push_back(builtin_entry(s.id, pick_text(s.name), s.page, s.accent));
  return out;
}

void relabel_builtin_wallpapers(std::vector<Item>& library) {
  for (auto& item : library) {
    // A user's item keeps its name even if its id equals a scene's.
    if (!item.builtin) continue;
    for (const auto& s : kScenes)
      if (item.id == s.id) item.name = pick_text(s.name);
  }
}

}  // namespace state
