// The menus of the bar: each row's action, text key and shortcut label. '-' is a separator; an
// action starting with '!' asks for a second click; '@forcequit' turns the drop-down into the
// force-quit panel. `{n}` in a text is the front application's name.

const sep = '-';

export const MENUS = {
  logo: [
    ['about', 'Acerca de este equipo'], sep,
    ['settings', 'Ajustes del sistema…'], ['store', 'Microsoft Store…'], sep,
    ['@forcequit', 'Forzar salida…'], ['tasks', 'Administrador de tareas'], sep,
    ['sleep', 'Suspender'], ['!restart', 'Reiniciar…'], ['!shutdown', 'Apagar…'], sep,
    ['lock', 'Bloquear pantalla', 'Win+L'], sep,
    ['quillbeam', 'Ajustes de Quillbeam…'], ['tbtoggle', 'Mostrar / ocultar barra de Windows'], ['quitquillbeam', 'Salir de Quillbeam'],
  ],
  app: [
    ['minimize', 'Ocultar {n}'], sep,
    ['quitapp', 'Salir de {n}', 'Alt+F4'], ['!forcequit', 'Forzar salida de {n}'],
  ],
  file: [
    ['new', 'Nueva ventana', 'Ctrl+N'], ['newtab', 'Nueva pestaña', 'Ctrl+T'], ['open', 'Abrir…', 'Ctrl+O'], sep,
    ['save', 'Guardar', 'Ctrl+S'], ['saveas', 'Guardar como…', 'Ctrl+Mayús+S'], sep,
    ['print', 'Imprimir…', 'Ctrl+P'], sep,
    ['closetab', 'Cerrar pestaña', 'Ctrl+W'], ['closewin', 'Cerrar ventana'],
  ],
  edit: [
    ['undo', 'Deshacer', 'Ctrl+Z'], ['redo', 'Rehacer', 'Ctrl+Y'], sep,
    ['cut', 'Cortar', 'Ctrl+X'], ['copy', 'Copiar', 'Ctrl+C'], ['paste', 'Pegar', 'Ctrl+V'], ['selectall', 'Seleccionar todo', 'Ctrl+A'], sep,
    ['find', 'Buscar…', 'Ctrl+F'],
  ],
  view: [
    ['fullscreen', 'Pantalla completa', 'F11'], sep,
    ['zoomin', 'Acercar', 'Ctrl++'], ['zoomout', 'Alejar', 'Ctrl+−'], ['zoomreset', 'Tamaño real', 'Ctrl+0'], sep,
    ['reload', 'Recargar', 'F5'],
  ],
  go: [
    ['f_docs', 'Documentos'], ['f_down', 'Descargas'], ['f_desk', 'Escritorio'], ['f_pics', 'Imágenes@carpeta'],
    ['f_music', 'Música'], ['f_videos', 'Vídeos'], sep,
    ['f_apps', 'Aplicaciones'], ['f_new', 'Este equipo'], ['f_trash', 'Papelera'],
  ],
  window: [
    ['minimize', 'Minimizar'], ['maximize', 'Zoom'], sep,
    ['closewin', 'Cerrar ventana'],
  ],
  help: [
    ['help', 'Ayuda de {n}', 'F1'],
  ],
};
