#pragma once

// Seconds the extraction child sleeps before it runs tar; fixed per
// executable when it is built (EXTRACT_DELAY_SECONDS).
extern const unsigned kExtractDelaySeconds;
