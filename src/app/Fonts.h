#pragma once

/// Registers the faces bundled into the program's resources: Roboto, the Material
/// icon font and Ubuntu Mono. Returns false if any of them could not be loaded.
bool registerBundledFonts();
