// Profile of the main line in alignment.txt, section K0 to K27
// BPD STATION ELEVATION [R]: grade change point at STATION (in the line's
// numbering, or plain metres) with its elevation (m) and the radius R (m)
// of its vertical curve; the first and last points carry no R.

BPD  K0+000      412.500            // start of the profile
BPD  K3+400      426.100   10000    // +4 ‰ to -2 ‰: crest
BPD  K6+200      420.500   10000
BPD  K8+800      433.500   15000
bpd  K11+600     437.700   10000
BPD  K16+000     424.500   10000
BPD,K20+800,436.500,10000
BPD  24200       422.900   10000    // plain metres: K24+200
BPD  K27+100     420.000            // end of the profile
