// An area whose sources have not been written yet still links.
