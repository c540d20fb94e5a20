#error "The core library runs without a window: GUI code belongs in the GUI library."
