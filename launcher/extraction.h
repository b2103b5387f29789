#pragma once

// The extraction stage: the payload decoded through a pipe into tar, which
// unpacks it into the working directory (the private temporary directory).

// Prints the extraction notice, starts tar, decodes the payload into it and
// waits for it. Gives true when the payload was decoded whole and tar
// succeeded; false otherwise, after the failure message if there is one (the
// decoder's own text, or the general installation error when tar failed or
// was killed); the caller then ends the run with 1. A SIGINT during the stage ends the run once
// tar has ended, and this does not return.
bool ExtractPayload();
