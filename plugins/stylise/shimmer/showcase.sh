render --set Displacement=30 --set Wavelength=7 --set Aspect=40
