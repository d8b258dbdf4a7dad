#pragma once

// Makes the screens' view models known to QML (import Motorina 1.0).
void registerUiTypes();
