// Nothing of its own: this unit only gives the shared precompiled headers a target to be built in.
