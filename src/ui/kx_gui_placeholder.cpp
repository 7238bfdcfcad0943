// kx_gui_placeholder.cpp: keeps kx_gui a library while it has no forms of its own
