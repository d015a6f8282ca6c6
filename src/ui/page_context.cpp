/*
 * Fills the page context from its parts, mostly by binding references and storing addresses, so
 * pages see later changes to the shared objects, which must outlive the context.
 */
#include "ui/page_context.h"

// The two frame callbacks are copied, so they must be set in `parts` beforehand; assigning them
// there later has no effect here.
PageContext::PageContext(const Parts& parts)
    : services(&parts.services),
      settings(parts.services.settings),
      timings(parts.services.timings),
      asset_dir(parts.services.paths.asset_dir),
      base_dir(parts.services.paths.base_dir),
      tools_dir(parts.services.paths.tools_dir),
      esptool_dir(parts.services.paths.esptool_dir),
      firmware_path(parts.services.paths.firmware_path),
      backups_dir(parts.services.paths.backups_dir),
      icons_dir(parts.services.paths.icons_dir),
      adb_ready(parts.services.adb_ready),
      esptool_ready(parts.services.esptool_ready),
      coinbox_downloading(parts.services.coinbox_downloading),
      esptool_version(parts.esptool_version),
      names(parts.names),
      bridge(&parts.bridge),
      device(&parts.device),
      sessions(&parts.sessions),
      dialogs(&parts.dialogs),
      kit(&parts.kit),
      start(&parts.start),
      root(parts.root),
      create_scrollable_tab(parts.frame.create_scrollable_tab),
      tab_frame(parts.frame.tab_frame)
{
}
