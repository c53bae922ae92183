#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// The arguments the flashing tool must receive to erase the board on `port`.
inline QStringList expectedEraseArguments(const QString &port) {
    return {"--port", port, "erase_flash"};
}

/// The arguments the flashing tool must receive to write the four images, spelt out
/// once for every test that checks them; `imagePath` gives each image's full path.
inline QStringList expectedInstallArguments(const QString &port,
                                            const std::function<QString(const QString &)> &imagePath) {
    return {
        "--chip",       "esp32",
        "--port",       port,
        "--baud",       "2000000",
        "--before",     "default_reset",
        "--after",      "hard_reset",
        "write_flash",  "-z",
        "--flash_mode", "dio",
        "--flash_freq", "40m",
        "--flash_size", "detect",
        "0x1000",       imagePath("bootloader_dio_40m.bin"),
        "0x8000",       imagePath("partitions.bin"),
        "0xe000",       imagePath("boot_app0.bin"),
        "0x10000",      imagePath("firmware.bin"),
    };
}
