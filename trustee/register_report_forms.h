#pragma once

// Registers the trustee list reports under their class names, so that the report centre opens them by
// report id.
void register_trustee_report_forms();
